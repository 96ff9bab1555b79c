#include "platform/win32/shell_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/text.h"

void Win32Shell::Open(const std::string& file, const std::string& parameters) {
    const std::wstring f = Widen(file), p = Widen(parameters);
    // The program's active window owns whatever the shell has to ask.
    ShellExecuteW(GetActiveWindow(), L"open", f.c_str(), p.c_str(), nullptr, SW_SHOWNORMAL);
}
