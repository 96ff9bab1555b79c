#pragma once
#include <windows.h>

#include "platform/win32/unique_handle.h"

// Every window of the program lays out from its 96-DPI design: pixel sizes go
// through ScaleForDpi (common/dpi_scale.h) with the window's DPI, fonts come
// from CreateFontForDpi, and WM_DPICHANGED (a move to a screen of another
// DPI) is answered with ApplySuggestedRect and a fresh layout and fonts.

// The DPI a window is shown at: GetDpiForWindow where the system has it
// (Windows 10 1607 on), otherwise the screen's LOGPIXELSX. Never 0.
unsigned DpiForWindow(HWND window);
// The DPI for a window that does not exist yet (the primary screen's).
unsigned DpiForNewWindow();

// Not in the headers of the Windows version we build for; the system sends it
// from Windows 8.1 on to a window of a per-monitor aware program.
inline constexpr UINT WM_DPICHANGED_MESSAGE = 0x02E0;
// The new DPI that WM_DPICHANGED carries.
unsigned DpiOfDpiChanged(WPARAM wp);
// Gives the window the place and size that WM_DPICHANGED suggests.
void ApplySuggestedRect(HWND window, LPARAM lp);

// A font whose lfHeight (and lfWidth) are in 96-DPI pixels, made for this DPI.
unique_gdiobj CreateFontForDpi(LOGFONTW design, unsigned dpi);
// An icon of the program's resources at its design size scaled to the DPI.
HICON LoadIconForDpi(HINSTANCE instance, int id, int designSize, unsigned dpi);
