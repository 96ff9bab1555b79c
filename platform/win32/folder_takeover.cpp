#include "platform/win32/folder_takeover.h"

#include <windows.h>
#include <winternl.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/process_token.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
constexpr NTSTATUS NameNotFound = static_cast<NTSTATUS>(0xC0000034);   // STATUS_OBJECT_NAME_NOT_FOUND
constexpr NTSTATUS NameCollision = static_cast<NTSTATUS>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION
constexpr NTSTATUS DeletePending = static_cast<NTSTATUS>(0xC0000056);  // STATUS_DELETE_PENDING

// What an entry is opened with: enough to read and set its access list, list
// and delete it, never its data. Others may read and write it meanwhile, but
// not rename or delete it.
constexpr ACCESS_MASK EntryAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER | DELETE | FILE_LIST_DIRECTORY |
                                    FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
// Rights that let their holder change a folder or what it holds.
constexpr ACCESS_MASK ChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                       FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                       GENERIC_ALL | MAXIMUM_ALLOWED;

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) ThrowLastError();
    sid.resize(size);
    return sid;
}

// The accounts trusted with what the folders hold.
struct Trusted {
    std::vector<BYTE> administrators = WellKnownSid(WinBuiltinAdministratorsSid);
    std::vector<BYTE> system = WellKnownSid(WinLocalSystemSid);
    std::vector<BYTE> account = ProcessUserSid();
    std::vector<BYTE> creatorOwner = WellKnownSid(WinCreatorOwnerSid);
    bool Owner(PSID sid) const {
        for (const auto* trusted : {&administrators, &system, &account})
            if (EqualSid(sid, const_cast<BYTE*>(trusted->data()))) return true;
        return false;
    }
};

struct ExpectedAccess {
    std::unique_ptr<void, LocalFreeDeleter> descriptor;
    PACL dacl = nullptr;
    ExpectedAccess() {
        PSECURITY_DESCRIPTOR raw = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(ProtectedFolderAccess, SDDL_REVISION_1, &raw, nullptr))
            ThrowLastError();
        descriptor.reset(raw);
        BOOL present = FALSE, defaulted = FALSE;
        if (!GetSecurityDescriptorDacl(raw, &present, &dacl, &defaulted)) ThrowLastError();
    }
};

bool SameAcl(PACL a, PACL b) {
    if (!a || !b) return a == b;
    if (a->AceCount != b->AceCount) return false;
    for (DWORD i = 0; i < a->AceCount; ++i) {
        void* x = nullptr;
        void* y = nullptr;
        if (!GetAce(a, i, &x) || !GetAce(b, i, &y)) return false;
        const auto* hx = static_cast<ACE_HEADER*>(x);
        const auto* hy = static_cast<ACE_HEADER*>(y);
        if (hx->AceSize != hy->AceSize || std::memcmp(x, y, hx->AceSize) != 0) return false;
    }
    return true;
}

// Whether an entry of the list lets someone untrusted change the folder (or,
// through inheritance, what is made inside it).
bool OthersMayChange(PACL dacl, const Trusted& trusted) {
    if (!dacl) return true;  // no list at all: everyone may do everything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return true;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return true;  // callback or object entries: not ours
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if (!(allowed->Mask & ChangingRights)) continue;
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (trusted.Owner(sid) || EqualSid(sid, const_cast<BYTE*>(trusted.creatorOwner.data()))) continue;
        return true;
    }
    return false;
}

DWORD ErrorOf(NTSTATUS status) { return RtlNtStatusToDosError(status); }

void EnablePrivileges() {
    unique_token token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) return;
    for (const wchar_t* name : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME, SE_BACKUP_NAME}) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
}

// "\\?\C:\ProgramData" as the system's own name for it, "\??\C:\ProgramData".
std::wstring NativePath(HANDLE handle, const std::string& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) ThrowPathError("Nie można ustalić ścieżki folderu", path, GetLastError());
        if (n < buffer.size()) {
            std::wstring text(buffer.data(), n);
            if (text.rfind(L"\\\\?\\", 0) == 0) text = text.substr(4);
            if (text.rfind(L"UNC\\", 0) == 0) ThrowPathError("Folder leży w udziale sieciowym", path, ERROR_CANT_ACCESS_FILE);
            return L"\\??\\" + text;
        }
        buffer.resize(n + 1);
    }
}

class Win32Entry final : public HeldEntry {
public:
    Win32Entry(unique_file handle, std::string path, std::shared_ptr<const Trusted> trusted,
               std::shared_ptr<const ExpectedAccess> expected)
        : handle_(std::move(handle)), path_(std::move(path)), trusted_(std::move(trusted)),
          expected_(std::move(expected)) {}

    EntryFacts Facts() override {
        EntryFacts facts;
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!GetFileInformationByHandleEx(handle_.get(), FileAttributeTagInfo, &tag, sizeof tag))
            ThrowPathError("Nie można odczytać", path_, GetLastError());
        facts.directory = tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        facts.link = tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        PSID owner = nullptr;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR raw = nullptr;
        const DWORD result = GetSecurityInfo(handle_.get(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                             &dacl, nullptr, &raw);
        if (result != ERROR_SUCCESS) ThrowPathError("Nie można odczytać uprawnień", path_, result);
        const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (!GetSecurityDescriptorControl(raw, &control, &revision)) ThrowLastError();
        facts.trustedOwner = owner && trusted_->Owner(owner);
        facts.othersMayChange = OthersMayChange(dacl, *trusted_);
        facts.exactAccess = facts.trustedOwner && (control & SE_DACL_PROTECTED) && SameAcl(dacl, expected_->dacl);
        return facts;
    }

    std::vector<std::string> ChildNames() override {
        std::vector<std::string> names;
        std::vector<std::byte> buffer(64 * 1024);
        for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
            if (!GetFileInformationByHandleEx(handle_.get(), kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
                const DWORD code = GetLastError();
                if (code == ERROR_NO_MORE_FILES) return names;
                ThrowPathError("Nie można odczytać zawartości folderu", path_, code);
            }
            for (std::size_t at = 0;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
                const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                if (name != L"." && name != L"..") names.push_back(Narrow(name));
                if (!entry->NextEntryOffset) break;
                at += entry->NextEntryOffset;
            }
        }
    }

    std::unique_ptr<HeldEntry> OpenChild(const std::string& name) override {
        unique_file child;
        const NTSTATUS status = Relative(name, FILE_OPEN, FILE_OPEN_REPARSE_POINT, nullptr, child);
        if (status == NameNotFound || status == DeletePending) return nullptr;
        if (status < 0) ThrowPathError("Nie można otworzyć", Child(name), ErrorOf(status));
        return Make(std::move(child), Child(name));
    }

    std::unique_ptr<HeldEntry> CreateChildFolder(const std::string& name) override {
        unique_file child;
        const NTSTATUS status = Relative(name, FILE_CREATE, FILE_DIRECTORY_FILE, expected_->descriptor.get(), child);
        if (status == NameCollision) return nullptr;
        if (status < 0) ThrowPathError("Nie można utworzyć folderu", Child(name), ErrorOf(status));
        return Make(std::move(child), Child(name));
    }

    void SetExpectedAccess() override {
        const DWORD result = SetSecurityInfo(
            handle_.get(), SE_FILE_OBJECT,
            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
            const_cast<BYTE*>(trusted_->administrators.data()), nullptr, expected_->dacl, nullptr);
        if (result != ERROR_SUCCESS) ThrowPathError("Nie można ustawić uprawnień folderu", path_, result);
    }

    // The new name comes from the parent's handle, not from a path given in.
    bool MoveInto(HeldEntry& parent, const std::string& name) override {
        auto& folder = static_cast<Win32Entry&>(parent);
        const std::wstring target = NativePath(folder.handle_.get(), folder.path_) + L"\\" + Widen(name);
        std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + (target.size() + 1) * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = FALSE;
        info->RootDirectory = nullptr;
        info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
        std::memcpy(info->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
        if (SetFileInformationByHandle(handle_.get(), FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
            return true;
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
        ThrowPathError("Nie można przenieść", path_, code);
    }

    void Delete() override {
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(handle_.get(), FileBasicInfo, &basic, sizeof basic))
            ThrowPathError("Nie można odczytać", path_, GetLastError());
        if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
            FILE_BASIC_INFO cleared{};
            cleared.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
            if (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) cleared.FileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
            if (!SetFileInformationByHandle(handle_.get(), FileBasicInfo, &cleared, sizeof cleared))
                ThrowPathError("Nie można zdjąć atrybutu tylko do odczytu", path_, GetLastError());
        }
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof disposition))
            ThrowPathError("Nie można usunąć", path_, GetLastError());
    }

private:
    std::string Child(const std::string& name) const { return path_ + "\\" + name; }

    std::unique_ptr<HeldEntry> Make(unique_file child, std::string path) const {
        return std::make_unique<Win32Entry>(std::move(child), std::move(path), trusted_, expected_);
    }

    // One name, relative to this folder's handle: nothing above it is
    // looked up again, and with FILE_OPEN_REPARSE_POINT the entry itself is
    // opened even when it is a link. `opened` holds it only on success: the
    // call's handle is not to be trusted otherwise.
    NTSTATUS Relative(const std::string& name, ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR security,
                      unique_file& opened) const {
        const std::wstring wide = Widen(name);
        if (wide.empty() || wide.find_first_of(L"\\/") != std::wstring::npos || wide == L"." || wide == L"..")
            throw PlatformError("Nieprawidłowa nazwa \"" + name + "\" w folderze \"" + path_ + "\".");
        UNICODE_STRING text{};
        text.Buffer = const_cast<wchar_t*>(wide.c_str());
        text.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
        text.MaximumLength = text.Length;
        OBJECT_ATTRIBUTES attributes{};
        InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, handle_.get(), security);
        IO_STATUS_BLOCK io{};
        HANDLE handle = nullptr;
        const NTSTATUS status =
            NtCreateFile(&handle, EntryAccess, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, disposition,
                         options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
        if (status >= 0) opened.reset(handle);
        return status;
    }

    unique_file handle_;
    std::string path_;
    std::shared_ptr<const Trusted> trusted_;
    std::shared_ptr<const ExpectedAccess> expected_;
};

// What the folder is reached through: a network volume, or a link or
// junction above it, lets someone other than the administrators decide what
// the folder holds.
void RequireLocalPlainFolders(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.rfind(L"\\\\", 0) == 0) ThrowPathError("Folder leży w udziale sieciowym", path, ERROR_CANT_ACCESS_FILE);
    std::vector<wchar_t> volume(wide.size() + MAX_PATH + 1);
    if (!GetVolumePathNameW(wide.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        ThrowPathError("Nie można ustalić dysku folderu", path, GetLastError());
    if (GetDriveTypeW(volume.data()) == DRIVE_REMOTE)
        ThrowPathError("Folder leży na dysku sieciowym", path, ERROR_CANT_ACCESS_FILE);
    for (std::size_t slash = std::wcslen(volume.data()); slash != std::wstring::npos;) {
        slash = wide.find(L'\\', slash);
        const std::wstring folder = wide.substr(0, slash);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            ThrowPathError("Nie można odczytać folderu", Narrow(folder), GetLastError());
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            ThrowPathError("Folder nadrzędny jest dowiązaniem do innego miejsca", Narrow(folder), ERROR_CANT_ACCESS_FILE);
        if (slash != std::wstring::npos) ++slash;
    }
}
}  // namespace

std::unique_ptr<HeldEntry> Win32FolderHandles::OpenParent(const std::string& folder) {
    RequireLocalPlainFolders(folder);
    EnablePrivileges();
    // The parent is only listed and added to: others keep every use of it.
    unique_file handle(CreateFileW(Widen(folder).c_str(),
                                   READ_CONTROL | FILE_LIST_DIRECTORY | FILE_ADD_SUBDIRECTORY | FILE_TRAVERSE |
                                       FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) ThrowPathError("Nie można otworzyć folderu", folder, GetLastError());
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag))
        ThrowPathError("Nie można odczytać folderu", folder, GetLastError());
    if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ThrowPathError("To nie jest zwykły folder", folder, ERROR_CANT_ACCESS_FILE);
    return std::make_unique<Win32Entry>(std::move(handle), folder, std::make_shared<const Trusted>(),
                                        std::make_shared<const ExpectedAccess>());
}
