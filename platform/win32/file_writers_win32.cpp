// Who may change a file or folder, from its own security descriptor.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/process_token.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
// Rights that change what the file holds, or who may: adding to a folder
// and deleting what it holds count, reading attributes does not.
constexpr ACCESS_MASK ChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                       WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

[[noreturn]] void ThrowSecurityError(const std::string& path, DWORD code) {
    throw PlatformError("Nie można odczytać uprawnień \"" + path + "\". " + SystemMessage(code), code);
}

std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return "?";
    const std::unique_ptr<wchar_t, LocalFreeDeleter> held(text);
    return Narrow(text);
}

AccountName Account(PSID sid) {
    AccountName account{SidText(sid), ""};
    wchar_t name[256], domain[256];
    DWORD nameLength = 256, domainLength = 256;
    SID_NAME_USE use{};
    if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        account.name = Narrow(domainLength > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name));
    else
        account.name = account.sid;
    return account;
}

// Empty when the program's own account cannot be read.
std::string ProgramAccount() {
    std::vector<BYTE> sid;
    try {
        sid = ProcessUserSid();
    } catch (const PlatformError&) {
        return "";
    }
    return SidText(sid.data());
}
}  // namespace

// Read through a handle of the path itself: a link in its place is refused,
// since what it points at is what would be used.
FileWriters Win32FileSystem::Writers(const std::string& path) {
    unique_file file(CreateFileW(Widen(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) ThrowSecurityError(path, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) ThrowSecurityError(path, GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ThrowSecurityError(path, ERROR_CANT_ACCESS_FILE);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &dacl, nullptr, &descriptor);
    if (read != ERROR_SUCCESS) ThrowSecurityError(path, read);
    const std::unique_ptr<void, LocalFreeDeleter> held(descriptor);
    FileWriters writers;
    writers.programAccount = ProgramAccount();
    if (owner) writers.accounts.push_back(Account(owner));
    if (!dacl) {
        writers.accounts.push_back(AccountName{"S-1-1-0", "Everyone"});
        return writers;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!GetAce(dacl, i, &raw)) ThrowSecurityError(path, GetLastError());
        const auto* header = static_cast<ACE_HEADER*>(raw);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        if (ace->Mask & ChangingRights)
            writers.accounts.push_back(Account(const_cast<DWORD*>(&ace->SidStart)));
    }
    return writers;
}
