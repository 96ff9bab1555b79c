#pragma once
#include <windows.h>

// The DPI a window is shown at: GetDpiForWindow where the system has it
// (Windows 10 1607 on), otherwise the screen's LOGPIXELSX. Never 0.
unsigned DpiForWindow(HWND window);
// The DPI for a window that does not exist yet (the primary screen's).
unsigned DpiForNewWindow();
