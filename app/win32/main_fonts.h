#pragma once
#include <windows.h>

#include <array>

#include "platform/win32/unique_handle.h"

enum class FontKind { Normal, Bold, Verdict, Link, Count };

// The fonts of the main window at one DPI, owned for as long as the controls
// use them: after a DPI change the window makes a new set, hands it to the
// controls, and only then lets the old one go.
class MainFonts {
public:
    explicit MainFonts(unsigned dpi);
    HFONT operator[](FontKind kind) const;

private:
    std::array<unique_gdiobj, static_cast<std::size_t>(FontKind::Count)> fonts_;
};
