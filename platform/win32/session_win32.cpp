#include "platform/win32/session_win32.h"

#include <windows.h>
#include <sddl.h>
#include <aclapi.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/process_token.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
std::int64_t Ticks(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return (static_cast<std::int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

void WriteAll(HANDLE handle, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD now = 0;
        if (!WriteFile(handle, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &now, nullptr) ||
            now == 0)
            ThrowLastError();
        written += now;
    }
}

// A console shows UTF-16 correctly whatever its code page; a file or a pipe
// receives the UTF-8 bytes unchanged.
void WriteTo(HANDLE handle, const std::string& bytes) {
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) {
        WriteAll(handle, bytes);
        return;
    }
    const std::wstring text = Widen(bytes);
    std::size_t written = 0;
    while (written < text.size()) {
        DWORD now = 0;
        if (!WriteConsoleW(handle, text.data() + written, static_cast<DWORD>(text.size() - written), &now, nullptr) ||
            now == 0)
            ThrowLastError();
        written += now;
    }
}
}  // namespace

LocalTime Win32Session::Now() {
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) ThrowLastError();
    LocalTime t;
    t.year = local.wYear;
    t.month = local.wMonth;
    t.day = local.wDay;
    t.hour = local.wHour;
    t.minute = local.wMinute;
    t.second = local.wSecond;
    t.millisecond = local.wMilliseconds;
    // File-time ticks are 100 ns; the zone's offset is a whole number of minutes.
    t.offsetMinutes = static_cast<int>((Ticks(local) - Ticks(utc)) / (10'000'000LL * 60));
    return t;
}

std::uint32_t Win32Session::ProcessId() { return GetCurrentProcessId(); }

std::string Win32Session::UserName() {
    std::vector<BYTE> sid = ProcessUserSid();
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, sid.data(), name, &nameSize, domain, &domainSize, &use)) ThrowLastError();
    const std::string account = Narrow(name);
    return domainSize ? Narrow(domain) + "\\" + account : account;
}

bool Win32Session::Elevated() {
    const unique_token token = OwnToken(TOKEN_QUERY);
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof(elevation);
    if (!GetTokenInformation(token.get(), TokenElevation, &elevation, size, &size)) ThrowLastError();
    return elevation.TokenIsElevated != 0;
}

std::string Win32Session::ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) ThrowLastError();
    return Narrow(std::wstring_view(name, size));
}

bool Win32Session::InteractiveDesktop() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

// A windowed program has a standard output only when its starter gave it
// one; otherwise the console of the process that started it is borrowed.
void Win32Session::WriteStandardOutput(const std::string& bytes) {
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (given && given != INVALID_HANDLE_VALUE) {
        WriteTo(given, bytes);
        return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) ThrowLastError();
    const unique_file console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (!console) ThrowLastError();
    WriteTo(console.get(), bytes);
}

namespace {
// Every session's copies meet in the global namespace: the services' (the
// deployment agent's SYSTEM) and each user's. Only SYSTEM and the
// administrators may open the object, and it is theirs: creating a global
// name needs no privilege, so an object of that name that anyone else made
// first (with an access list of their own) is refused rather than waited on.
constexpr const wchar_t* MachineLockAccess = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";

// A mutex, not an event: the system releases it when its holder ends
// without releasing it, so a killed run never locks the machine for ever.
class Win32MachineLock final : public MachineLock {
public:
    explicit Win32MachineLock(unique_event mutex) : mutex_(std::move(mutex)) {}
    ~Win32MachineLock() override { ReleaseMutex(mutex_.get()); }

private:
    unique_event mutex_;
};

bool OwnedByAdministratorsOrSystem(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &raw) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
    return owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid));
}
}  // namespace

std::unique_ptr<MachineLock> Win32Session::AcquireMachineLock(const std::string& name, unsigned timeoutMs) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(MachineLockAccess, SDDL_REVISION_1, &raw, nullptr))
        ThrowLastError();
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const std::wstring fullName = L"Global\\" + Widen(name);
    unique_event mutex(CreateMutexW(&attributes, FALSE, fullName.c_str()));
    const DWORD code = GetLastError();
    if (!mutex) {
        // An event or another kind of object under the name; or a mutex
        // whose access list shuts the administrators out.
        if (code == ERROR_INVALID_HANDLE || (code == ERROR_ACCESS_DENIED && Elevated()))
            throw PlatformError(ForeignMachineLockText(name), code);
        ThrowSystemError(code);
    }
    if (code == ERROR_ALREADY_EXISTS && !OwnedByAdministratorsOrSystem(mutex.get()))
        throw PlatformError(ForeignMachineLockText(name), ERROR_ACCESS_DENIED);
    switch (WaitForSingleObject(mutex.get(), timeoutMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: return std::make_unique<Win32MachineLock>(std::move(mutex));
    case WAIT_TIMEOUT: return nullptr;
    default: ThrowLastError();
    }
}
