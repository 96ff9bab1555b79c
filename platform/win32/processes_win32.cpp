#include "platform/win32/processes_win32.h"

#include <windows.h>

#include <vector>

#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
struct ProcessHandleTraits {  // CreateProcess gives NULL, not INVALID_HANDLE_VALUE
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { CloseHandle(h); }
};
using unique_process_handle = UniqueHandle<ProcessHandleTraits>;
}  // namespace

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
    unique_process_handle processHandle(started.hProcess), threadHandle(started.hThread);
    return true;
}
