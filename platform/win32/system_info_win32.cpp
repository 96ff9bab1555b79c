#include "platform/win32/system_info_win32.h"

#include <winsock2.h>
#include <windows.h>

#include "platform/win32/text.h"

namespace {
// The socket library for the length of one call.
class WinsockSession {
public:
    WinsockSession() {
        WSADATA data{};
        started_ = WSAStartup(MAKEWORD(1, 1), &data) == 0;
    }
    ~WinsockSession() {
        if (started_) WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    explicit operator bool() const { return started_; }

private:
    bool started_ = false;
};
}  // namespace

Wow64Answer Win32SystemInfo::IsWow64Process() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto fn = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                           reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                     : nullptr;
    if (fn == nullptr) return Wow64Answer::NotSupported;
    BOOL wow64 = FALSE;
    if (!fn(GetCurrentProcess(), &wow64)) return Wow64Answer::CallFailed;
    return wow64 ? Wow64Answer::Yes : Wow64Answer::No;
}

OsVersion Win32SystemInfo::Version() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExW(&info);
    return OsVersion{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

std::uint32_t Win32SystemInfo::ProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

std::string Win32SystemInfo::TempPath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    return n == 0 || n > MAX_PATH ? std::string() : Narrow(std::wstring_view(buffer, n));
}

std::string Win32SystemInfo::SystemDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n == 0 || n > MAX_PATH ? std::string() : Narrow(std::wstring_view(buffer, n));
}

std::vector<std::string> Win32SystemInfo::LocalHostAddresses() {
    std::vector<std::string> addresses;
    WinsockSession session;
    if (!session) return addresses;
    char name[64] = {};
    if (gethostname(name, sizeof name) != 0) return addresses;
    const hostent* host = gethostbyname(name);
    if (host == nullptr || host->h_addrtype != AF_INET) return addresses;
    for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
        in_addr address{};
        memcpy(&address, *entry, sizeof address);
        addresses.emplace_back(inet_ntoa(address));
    }
    return addresses;
}

void Win32SystemInfo::Pause(unsigned milliseconds) { ::Sleep(milliseconds); }

std::uint64_t Win32SystemInfo::MonotonicMilliseconds() { return GetTickCount64(); }
