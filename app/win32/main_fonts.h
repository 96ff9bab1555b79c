#pragma once
#include <windows.h>

#include <array>

#include "platform/win32/unique_handle.h"

enum class FontKind { Normal, Bold, Verdict, Link, Count };

// The fonts of the main window, owned for as long as the window lives.
class MainFonts {
public:
    MainFonts();
    HFONT operator[](FontKind kind) const;

private:
    std::array<unique_gdiobj, static_cast<std::size_t>(FontKind::Count)> fonts_;
};
