#include "platform/win32/log_files_win32.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/folder_takeover.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
// Administrators and SYSTEM may do everything, Users may read and list;
// protected, so nothing of the parent's list (ProgramData lets every user
// create files) is inherited. Files created inside inherit this list.
constexpr const wchar_t* LogFolderAccess = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BU)";

[[noreturn]] void ThrowPathError(const char* what, const std::string& path, DWORD code) {
    throw PlatformError(std::string(what) + " \"" + path + "\". " + SystemMessage(code), code);
}

// A folder we did not make but can use: a real directory, not a link to one.
void RequirePlainFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) ThrowPathError("Nie można odczytać folderu", path, GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ThrowPathError("To nie jest zwykły folder", path, ERROR_CANT_ACCESS_FILE);
}
// What the folder is reached through: a network volume, or a link or
// junction above it, lets someone other than the administrators decide what
// the folder holds.
void RequireLocalPlainParents(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.rfind(L"\\\\", 0) == 0) ThrowPathError("Folder leży w udziale sieciowym", path, ERROR_CANT_ACCESS_FILE);
    std::vector<wchar_t> volume(wide.size() + MAX_PATH + 1);
    if (!GetVolumePathNameW(wide.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        ThrowPathError("Nie można ustalić dysku folderu", path, GetLastError());
    if (GetDriveTypeW(volume.data()) == DRIVE_REMOTE)
        ThrowPathError("Folder leży na dysku sieciowym", path, ERROR_CANT_ACCESS_FILE);
    for (std::size_t slash = std::wcslen(volume.data()); (slash = wide.find(L'\\', slash)) != std::wstring::npos;
         ++slash) {
        const std::wstring parent = wide.substr(0, slash);
        const DWORD attributes = GetFileAttributesW(parent.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) ThrowPathError("Nie można odczytać folderu", Narrow(parent), GetLastError());
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            ThrowPathError("Folder nadrzędny jest dowiązaniem do innego miejsca", Narrow(parent), ERROR_CANT_ACCESS_FILE);
    }
}
}  // namespace

std::string Win32LogFiles::CommonDataFolder() {
    wchar_t* raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &raw);
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> folder(raw);
    if (FAILED(result)) throw PlatformError(SystemMessage(static_cast<DWORD>(result)), static_cast<DWORD>(result));
    return Narrow(folder.get());
}

std::string Win32LogFiles::TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    if (n == 0 || n > MAX_PATH) ThrowLastError();
    std::wstring folder(buffer, n);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return Narrow(folder);
}

void Win32LogFiles::CreateProtectedFolder(const std::string& path, ForeignFolder foreign) {
    RequireLocalPlainParents(path);
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(LogFolderAccess, SDDL_REVISION_1, &raw, nullptr))
        ThrowLastError();
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.get(), FALSE};
    if (CreateDirectoryW(Widen(path).c_str(), &attributes)) return;
    const DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) ThrowPathError("Nie można utworzyć folderu", path, code);
    RequirePlainFolder(path);
    // Any user may make folders in ProgramData: one made before the
    // program's first run would let its maker plant libraries beside the
    // installer. It becomes the administrators' own.
    if (!OwnedByTrustedAccount(path))
        TakeOverFolder(path, LogFolderAccess, foreign == ForeignFolder::RemoveContents);
}

std::uint64_t Win32LogFiles::FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return 0;
        ThrowPathError("Nie można odczytać pliku", path, code);
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The file is opened as itself (a link is not followed) and checked on the
// open handle, so nothing can be swapped in between the check and the write.
void Win32LogFiles::Append(const std::string& path, const std::string& bytes) {
    const unique_file file(CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) ThrowPathError("Nie można otworzyć pliku", path, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) ThrowPathError("Nie można odczytać pliku", path, GetLastError());
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) || info.nNumberOfLinks > 1)
        ThrowPathError("Plik dziennika jest dowiązaniem; nie zostanie zapisany", path, ERROR_CANT_ACCESS_FILE);
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD now = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 20));
        if (!WriteFile(file.get(), bytes.data() + written, chunk, &now, nullptr) || now == 0)
            ThrowPathError("Nie można zapisać pliku", path, GetLastError());
        written += now;
    }
}

std::optional<std::string> Win32LogFiles::ReadStart(const std::string& path, std::size_t maxBytes) {
    const unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
        ThrowPathError("Nie można otworzyć pliku", path, code);
    }
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() < maxBytes) {
        DWORD now = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, maxBytes - bytes.size()));
        if (!ReadFile(file.get(), buffer, wanted, &now, nullptr)) ThrowPathError("Błąd odczytu pliku", path, GetLastError());
        if (now == 0) break;
        bytes.append(buffer, now);
    }
    return bytes;
}

void Win32LogFiles::Rotate(const std::string& path, const std::string& older) {
    if (!MoveFileExW(Widen(path).c_str(), Widen(older).c_str(), MOVEFILE_REPLACE_EXISTING))
        ThrowPathError("Nie można przenieść pliku", path, GetLastError());
}
