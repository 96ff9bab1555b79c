#include "platform/win32/folder_takeover.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
[[noreturn]] void ThrowPathError(const char* what, const std::wstring& path, DWORD code) {
    throw PlatformError(std::string(what) + " \"" + Narrow(path) + "\". " + SystemMessage(code), code);
}

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) ThrowLastError();
    return sid;
}

std::vector<BYTE> ProcessUserSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) ThrowLastError();
    const unique_process token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) ThrowLastError();
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
}

// Taking a folder from its owner needs these; an administrator has them,
// switched off until asked for. Best effort: without them the change
// itself reports what the system refused.
void EnableOwnershipPrivileges() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return;
    const unique_process token(raw);
    for (const wchar_t* name : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME}) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
}

// Everything below the folder, depth first; a link or junction is removed
// as itself.
void RemoveContents(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const unique_find find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return;
        ThrowPathError("Nie można odczytać folderu", folder, code);
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const bool directory = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (directory && !link) RemoveContents(path);
        if (!(directory ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())))
            ThrowPathError("Nie można usunąć", path, GetLastError());
    } while (FindNextFileW(find.get(), &entry));
}
}  // namespace

bool OwnedByTrustedAccount(const std::string& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    const DWORD result = GetNamedSecurityInfoW(Widen(path).c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                               &owner, nullptr, nullptr, nullptr, &raw);
    if (result != ERROR_SUCCESS) ThrowPathError("Nie można odczytać właściciela folderu", Widen(path), result);
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
    for (const std::vector<BYTE>& trusted :
         {WellKnownSid(WinBuiltinAdministratorsSid), WellKnownSid(WinLocalSystemSid), ProcessUserSid()})
        if (EqualSid(owner, const_cast<BYTE*>(trusted.data()))) return true;
    return false;
}

void TakeOverFolder(const std::string& path, const wchar_t* access, bool removeContents) {
    const std::wstring wide = Widen(path);
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(access, SDDL_REVISION_1, &raw, nullptr))
        ThrowLastError();
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted)) ThrowLastError();
    std::vector<BYTE> administrators = WellKnownSid(WinBuiltinAdministratorsSid);
    EnableOwnershipPrivileges();
    std::vector<wchar_t> name(wide.begin(), wide.end());
    name.push_back(L'\0');
    const DWORD result = SetNamedSecurityInfoW(
        name.data(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
        administrators.data(), nullptr, dacl, nullptr);
    if (result != ERROR_SUCCESS) ThrowPathError("Nie można przejąć folderu należącego do innego użytkownika", wide, result);
    if (removeContents) RemoveContents(wide);
}
