#include "platform/win32/processes_win32.h"

#include <windows.h>

#include <vector>

#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

bool Win32Processes::Launch(const std::string& commandLine) {
    // CreateProcess may write into the command line it is given.
    const std::wstring wide = Widen(commandLine);
    std::vector<wchar_t> buffer(wide.begin(), wide.end());
    buffer.push_back(L'\0');
    SECURITY_ATTRIBUTES process{sizeof(process), nullptr, TRUE};
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, buffer.data(), &process, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    // The server runs on its own; nothing here waits for it.
    unique_process processHandle(started.hProcess), threadHandle(started.hThread);
    return true;
}
