#include "app/win32/main_fonts.h"

#include "platform/win32/window_dpi.h"
#include "view/win32/object_window.h"

namespace {
constexpr int TextHeight = 13;
constexpr int VerdictHeight = 19;

LOGFONTW MainDesignFont(int pixelHeight, LONG weight, bool underline) {
    // The outline twin of the bitmap "MS Sans Serif", with the same metrics:
    // the bitmap face has no sizes for 150 % and 200 % screens.
    LOGFONTW font = DesignFont(L"Microsoft Sans Serif", pixelHeight, weight);
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    return font;
}
}  // namespace

MainFonts::MainFonts(unsigned dpi) {
    fonts_[static_cast<std::size_t>(FontKind::Normal)] = CreateFontForDpi(MainDesignFont(TextHeight, FW_NORMAL, false), dpi);
    fonts_[static_cast<std::size_t>(FontKind::Bold)] = CreateFontForDpi(MainDesignFont(TextHeight, FW_BOLD, false), dpi);
    fonts_[static_cast<std::size_t>(FontKind::Verdict)] =
        CreateFontForDpi(MainDesignFont(VerdictHeight, FW_NORMAL, false), dpi);
    fonts_[static_cast<std::size_t>(FontKind::Link)] = CreateFontForDpi(MainDesignFont(TextHeight, FW_NORMAL, true), dpi);
}

HFONT MainFonts::operator[](FontKind kind) const {
    return static_cast<HFONT>(fonts_[static_cast<std::size_t>(kind)].get());
}
