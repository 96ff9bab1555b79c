#include "platform/win32/top_level_windows_win32.h"

#include <windows.h>

#include "platform/win32/text.h"

bool Win32TopLevelWindows::Exists(const std::string& className, const std::string& title) {
    return FindWindowW(Widen(className).c_str(), Widen(title).c_str()) != nullptr;
}
