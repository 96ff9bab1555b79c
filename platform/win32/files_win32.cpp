#include "platform/win32/files_win32.h"

#include <windows.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
DWORD Attributes(const std::string& path) {
    if (path.empty()) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(Widen(path).c_str());
}
}  // namespace

bool Win32FileSystem::FileExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::DirectoryExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::OpenExclusiveFails(const std::string& path) {
    unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file;
}

bool Win32FileSystem::CopyFileOver(const std::string& from, const std::string& to) {
    return CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE) != 0;
}

bool Win32FileSystem::RenameFile(const std::string& from, const std::string& to) {
    return MoveFileW(Widen(from).c_str(), Widen(to).c_str()) != 0;
}

namespace {
[[noreturn]] void ThrowFileError(const char* what, const std::string& path) {
    const DWORD code = GetLastError();
    throw PlatformError(std::string(what) + " \"" + path + "\". " + SystemMessage(code), code);
}


void WriteAll(HANDLE file, const std::vector<std::uint8_t>& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            ThrowFileError("Błąd zapisu pliku", path);
        done += written;
    }
    if (!FlushFileBuffers(file)) ThrowFileError("Błąd zapisu pliku", path);
}
}  // namespace

void Win32FileSystem::WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowFileError("Nie można utworzyć pliku", path);
    WriteAll(file.get(), bytes, path);
}

// A name that already exists, a planted link included, is refused: the
// link is looked at, never followed.
void Win32FileSystem::CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) ThrowFileError("Nie można utworzyć pliku", path);
    WriteAll(file.get(), bytes, path);
}

void Win32FileSystem::RenameOver(const std::string& from, const std::string& to) {
    if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        ThrowFileError("Nie można utworzyć pliku", to);
}

void Win32FileSystem::RemoveFile(const std::string& path) { ::DeleteFileW(Widen(path).c_str()); }

bool Win32FileSystem::RenameDirectory(const std::string& from, const std::string& to) {
    return MoveFileW(Widen(from).c_str(), Widen(to).c_str()) != 0;
}

// Opened as itself: a link planted under a report's name on a share is
// refused, never read through to whatever it points at.
FileStart Win32FileSystem::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) ThrowFileError("Nie można otworzyć pliku", path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) ThrowFileError("Nie można odczytać pliku", path);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        ThrowFileError("To nie jest zwykły plik", path);
    }
    FileStart start;
    start.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    start.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(start.size, maxBytes)));
    std::size_t done = 0;
    while (done < start.bytes.size()) {
        DWORD now = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(start.bytes.size() - done, 1u << 20));
        if (!::ReadFile(file.get(), start.bytes.data() + done, wanted, &now, nullptr)) ThrowFileError("Błąd odczytu pliku", path);
        if (now == 0) break;  // cut shorter since its size was read
        done += now;
    }
    start.bytes.resize(done);
    return start;
}
