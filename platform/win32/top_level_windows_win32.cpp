#include "platform/win32/top_level_windows_win32.h"

#include <windows.h>

#include "platform/win32/text.h"

bool Win32TopLevelWindows::Exists(const std::string& className, const std::string& title) {
    return FindWindowW(Widen(className).c_str(), Widen(title).c_str()) != nullptr;
}

void Win32TopLevelWindows::PostClose(const std::string& className, const std::string& title) {
    if (const HWND window = FindWindowW(Widen(className).c_str(), Widen(title).c_str()))
        PostMessageW(window, WM_CLOSE, 0, 0);
}
