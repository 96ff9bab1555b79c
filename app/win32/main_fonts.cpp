#include "app/win32/main_fonts.h"

#include <cwchar>

#include "platform/win32/window_dpi.h"

namespace {
constexpr int TextHeight = 13;
constexpr int VerdictHeight = 19;

LOGFONTW DesignFont(int pixelHeight, LONG weight, bool underline) {
    LOGFONTW font{};
    font.lfHeight = -pixelHeight;  // negative: the height of the characters, not of the cell
    font.lfWeight = weight;
    font.lfUnderline = underline ? TRUE : FALSE;
    // Ask for Central European glyphs: a font for the system's own code page
    // (a Western Windows) lacks ą, ś, ż and ł.
    font.lfCharSet = EASTEUROPE_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    // The outline twin of the bitmap "MS Sans Serif", with the same metrics:
    // the bitmap face has no sizes for 150 % and 200 % screens.
    std::wcsncpy(font.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
    return font;
}
}  // namespace

MainFonts::MainFonts(unsigned dpi) {
    fonts_[static_cast<std::size_t>(FontKind::Normal)] = CreateFontForDpi(DesignFont(TextHeight, FW_NORMAL, false), dpi);
    fonts_[static_cast<std::size_t>(FontKind::Bold)] = CreateFontForDpi(DesignFont(TextHeight, FW_BOLD, false), dpi);
    fonts_[static_cast<std::size_t>(FontKind::Verdict)] =
        CreateFontForDpi(DesignFont(VerdictHeight, FW_NORMAL, false), dpi);
    fonts_[static_cast<std::size_t>(FontKind::Link)] = CreateFontForDpi(DesignFont(TextHeight, FW_NORMAL, true), dpi);
}

HFONT MainFonts::operator[](FontKind kind) const {
    return static_cast<HFONT>(fonts_[static_cast<std::size_t>(kind)].get());
}
