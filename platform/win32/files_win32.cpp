#include "platform/win32/files_win32.h"

#include <windows.h>

#include <algorithm>

#include "platform/errors.h"
#include "platform/win32/hashing_win32.h"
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

namespace {
// Marks the open file for deletion when its last handle closes; the
// read-only attribute, which would refuse that, is cleared first.
bool DeleteThroughHandle(HANDLE file) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
    if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}
}  // namespace

// Opened as itself, so that a link is removed and not what it points at, and
// deleted through that handle: the file removed is the one looked at.
void Win32FileSystem::RemoveLeftoverFile(const std::string& path) {
    unique_file file(CreateFileW(Widen(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return;
        SetLastError(code);
        ThrowFileError("Nie można usunąć pliku", path);
    }
    if (!DeleteThroughHandle(file.get())) ThrowFileError("Nie można usunąć pliku", path);
}

namespace {
constexpr DWORD CopyPieceBytes = 1u << 20;

// The copy being written: removed again unless it is finished.
class NewCopy {
public:
    explicit NewCopy(const std::string& path) : path_(path) {
        file_.reset(CreateFileW(Widen(path).c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES |
                                                         FILE_WRITE_ATTRIBUTES,
                                0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
        if (!file_) ThrowFileError("Nie można utworzyć pliku", path);
    }
    ~NewCopy() {
        if (!finished_) DeleteThroughHandle(file_.get());
    }
    NewCopy(const NewCopy&) = delete;
    NewCopy& operator=(const NewCopy&) = delete;
    void Write(const void* bytes, DWORD size) {
        for (DWORD done = 0; done < size;) {
            DWORD written = 0;
            if (!::WriteFile(file_.get(), static_cast<const char*>(bytes) + done, size - done, &written, nullptr) ||
                written == 0)
                ThrowFileError("Błąd zapisu pliku", path_);
            done += written;
        }
    }
    void Finish() {
        if (!FlushFileBuffers(file_.get())) ThrowFileError("Błąd zapisu pliku", path_);
        finished_ = true;
    }

private:
    unique_file file_;
    std::string path_;
    bool finished_ = false;
};
}  // namespace

// The source is read through one handle that nobody may write while it is
// open: its size, the bytes copied and the digest are of one and the same
// file. A sparse or growing source ends at the bound either way.
std::string Win32FileSystem::CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) {
    unique_file source(CreateFileW(Widen(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) ThrowFileError("Nie można otworzyć pliku", from);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(source.get(), &info)) ThrowFileError("Nie można odczytać pliku", from);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        ThrowFileError("To nie jest zwykły plik", from);
    }
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const auto tooLarge = [&] {
        return FileTooLarge("Plik \"" + from + "\" jest większy niż " + std::to_string(maxBytes / (1024 * 1024)) +
                            " MB: nie został skopiowany.");
    };
    if (size > maxBytes) throw tooLarge();
    Sha256Stream hash;
    NewCopy copy(to);
    std::vector<char> buffer(CopyPieceBytes);
    std::uint64_t done = 0;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source.get(), buffer.data(), CopyPieceBytes, &read, nullptr))
            ThrowFileError("Błąd odczytu pliku", from);
        if (read == 0) break;
        done += read;
        if (done > maxBytes) throw tooLarge();
        hash.Add(buffer.data(), read);
        copy.Write(buffer.data(), read);
    }
    copy.Finish();
    return hash.Finish();
}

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
    // The attributes alone: GetFileInformationByHandle also asks for the
    // volume's serial number, which costs a round trip to another process
    // under Wine (a report folder is read thousands of times a run).
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag))
        ThrowFileError("Nie można odczytać pliku", path);
    if (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        ThrowFileError("To nie jest zwykły plik", path);
    }
    // Read to the end in growing pieces; the size is asked only of a file
    // longer than wanted. A report takes one piece and a read that returns
    // nothing, where asking its size first would cost another look at the
    // file's status. The pieces go into this thread's buffer, kept from call
    // to call, and out at their exact length: a fresh large buffer for each
    // of thousands of reports would fragment the heap (Wine's, which walks
    // its free lists, spent a tenth of the summary's time on it).
    thread_local std::string buffer;
    FileStart start;
    std::size_t done = 0;
    for (;;) {
        if (done == maxBytes) {
            LARGE_INTEGER size{};
            if (!GetFileSizeEx(file.get(), &size)) ThrowFileError("Nie można odczytać pliku", path);
            start.size = std::max<std::uint64_t>(static_cast<std::uint64_t>(size.QuadPart), done);
            break;
        }
        if (done == buffer.size())
            buffer.resize(std::min(maxBytes, std::max<std::size_t>(2 * done, 16 * 1024)));
        DWORD now = 0;
        const DWORD wanted =
            static_cast<DWORD>(std::min({buffer.size() - done, maxBytes - done, std::size_t{1} << 20}));
        if (!::ReadFile(file.get(), buffer.data() + done, wanted, &now, nullptr)) ThrowFileError("Błąd odczytu pliku", path);
        if (now == 0) {
            start.size = done;
            break;
        }
        done += now;
    }
    start.bytes.assign(buffer.data(), done);
    // A large file's buffer is not kept for the next small one.
    if (buffer.size() > 64 * 1024) std::string().swap(buffer);
    return start;
}
