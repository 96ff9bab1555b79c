#include "app/win32/main_fonts.h"

#include <cwchar>

namespace {
constexpr int TextHeight = 13;
constexpr int VerdictHeight = 19;

unique_gdiobj MakeFont(int pixelHeight, LONG weight, bool underline) {
    LOGFONTW font{};
    font.lfHeight = -pixelHeight;  // negative: the height of the characters, not of the cell
    font.lfWeight = weight;
    font.lfUnderline = underline ? TRUE : FALSE;
    // Ask for Central European glyphs: a font for the system's own code page
    // (the bitmap "MS Sans Serif" of a Western Windows) lacks ą, ś, ż and ł.
    font.lfCharSet = EASTEUROPE_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wcsncpy(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
    return unique_gdiobj(CreateFontIndirectW(&font));
}
}  // namespace

MainFonts::MainFonts() {
    fonts_[static_cast<std::size_t>(FontKind::Normal)] = MakeFont(TextHeight, FW_NORMAL, false);
    fonts_[static_cast<std::size_t>(FontKind::Bold)] = MakeFont(TextHeight, FW_BOLD, false);
    fonts_[static_cast<std::size_t>(FontKind::Verdict)] = MakeFont(VerdictHeight, FW_NORMAL, false);
    fonts_[static_cast<std::size_t>(FontKind::Link)] = MakeFont(TextHeight, FW_NORMAL, true);
}

HFONT MainFonts::operator[](FontKind kind) const {
    return static_cast<HFONT>(fonts_[static_cast<std::size_t>(kind)].get());
}
