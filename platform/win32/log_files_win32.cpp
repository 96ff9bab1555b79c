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
#include "platform/win32/process_token.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
bool RunsAsLocalSystem() { return IsWellKnownSid(ProcessUserSid().data(), WinLocalSystemSid); }

// Up to maxBytes from where the handle stands, fewer at the file's end.
std::string ReadUpTo(HANDLE file, std::size_t maxBytes, const std::string& path) {
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() < maxBytes) {
        DWORD now = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, maxBytes - bytes.size()));
        if (!ReadFile(file, buffer, wanted, &now, nullptr)) ThrowPathError("Błąd odczytu pliku", path, GetLastError());
        if (now == 0) break;
        bytes.append(buffer, now);
    }
    return bytes;
}

// Which file a handle holds: the volume and the file's number on it.
struct FileIdentity {
    DWORD volume = 0;
    DWORD high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(HANDLE file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) ThrowPathError("Nie można odczytać pliku", path, GetLastError());
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY) || info.nNumberOfLinks > 1)
        ThrowPathError("Plik jest dowiązaniem; nie zostanie odczytany", path, ERROR_CANT_ACCESS_FILE);
    return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Kept open with no access to its data, so the program writing it is never
// in the way (such a handle takes no part in sharing: it holds nothing
// back); what is read later must be this very file.
class Win32MadeFile final : public MadeFile {
public:
    Win32MadeFile(unique_file held, std::string path, FileIdentity identity)
        : held_(std::move(held)), path_(std::move(path)), identity_(identity) {}

    std::string ReadStart(std::size_t maxBytes) override {
        const unique_file file(CreateFileW(Widen(path_).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file) ThrowPathError("Nie można otworzyć pliku", path_, GetLastError());
        if (!(IdentityOf(file.get(), path_) == identity_))
            ThrowPathError("Plik nie jest już plikiem utworzonym przez program", path_, ERROR_CANT_ACCESS_FILE);
        return ReadUpTo(file.get(), maxBytes, path_);
    }

private:
    unique_file held_;
    std::string path_;
    FileIdentity identity_;
};
}  // namespace

std::string Win32LogFiles::CommonDataFolder() {
    // The folder's identifier written out here: the system's import library
    // keeps every known identifier in one block, all of it linked for one.
    static constexpr KNOWNFOLDERID ProgramData = {0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
    wchar_t* raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(ProgramData, KF_FLAG_DEFAULT, nullptr, &raw);
    const std::unique_ptr<wchar_t, CoTaskMemDeleter> folder(raw);
    if (FAILED(result)) throw PlatformError(SystemMessage(static_cast<DWORD>(result)), static_cast<DWORD>(result));
    return Narrow(folder.get());
}

// SYSTEM's own temporary folder is C:\Windows\Temp, where every user may
// create files (and so plant a link as the log): its lines go to the folder
// newer Windows keep for SYSTEM alone, or nowhere.
std::string Win32LogFiles::TemporaryFolder() {
    if (RunsAsLocalSystem()) {
        wchar_t windows[MAX_PATH + 1] = {};
        const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
        if (n == 0 || n > MAX_PATH) ThrowLastError();
        const std::wstring folder = std::wstring(windows, n) + L"\\SystemTemp";
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            throw PlatformError("Brak folderu \"" + Narrow(folder) + "\", do którego pisać może tylko konto SYSTEM.");
        return Narrow(folder);
    }
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    if (n == 0 || n > MAX_PATH) ThrowLastError();
    std::wstring folder(buffer, n);
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return Narrow(folder);
}

// Every step after the folder above is opened goes through handles: a name
// checked and then used could lead elsewhere in between.
void Win32LogFiles::CreateProtectedFolder(const std::string& path, ForeignFolder foreign) {
    Win32FolderHandles handles;
    PrepareProtectedFolder(handles, path, foreign);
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
    return ReadUpTo(file.get(), maxBytes, path);
}

void Win32LogFiles::Rotate(const std::string& path, const std::string& older) {
    if (!MoveFileExW(Widen(path).c_str(), Widen(older).c_str(), MOVEFILE_REPLACE_EXISTING))
        ThrowPathError("Nie można przenieść pliku", path, GetLastError());
}

void Win32LogFiles::WriteSystemEvent(const std::string& text) {
    const HANDLE source = RegisterEventSourceW(nullptr, L"Ustawnik");
    if (!source) ThrowLastError();
    const std::wstring wide = Widen(text);
    const wchar_t* strings[] = {wide.c_str()};
    const BOOL written = ReportEventW(source, EVENTLOG_WARNING_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr);
    const DWORD code = GetLastError();
    DeregisterEventSource(source);
    if (!written) ThrowSystemError(code);
}

// Made new (CREATE_NEW never opens what is there, a link included) and
// remembered by its file id.
std::unique_ptr<MadeFile> Win32LogFiles::CreateNew(const std::string& path) {
    unique_file held(CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held) ThrowPathError("Nie można utworzyć pliku", path, GetLastError());
    const FileIdentity identity = IdentityOf(held.get(), path);
    return std::make_unique<Win32MadeFile>(std::move(held), path, identity);
}
