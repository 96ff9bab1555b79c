// A file held from its check to its start: opened without following links,
// shared for reading only, so that no other process can write, delete or
// rename it (nor the folders above it) until the program it holds runs.
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/hashing_win32.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
constexpr DWORD ElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED, absent from mingw's headers

[[noreturn]] void ThrowFileError(const std::string& text, DWORD code) {
    throw PlatformError(text + " " + SystemMessage(code), code);
}

// The name the held file has now, with every link above it resolved: the
// name that cannot change while the handle is open.
std::wstring FinalPath(HANDLE file, const std::string& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) ThrowFileError("Nie można ustalić ścieżki pliku \"" + path + "\".", GetLastError());
        if (n < buffer.size()) {
            std::wstring text(buffer.data(), n);
            // "\\?\C:\..." and "\\?\UNC\server\..." as programs expect to see them.
            if (text.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + text.substr(7);
            if (text.rfind(L"\\\\?\\", 0) == 0 && text.size() < MAX_PATH + 4) return text.substr(4);
            return text;
        }
        buffer.resize(n + 1);
    }
}

class Win32HeldFile final : public HeldFile {
public:
    Win32HeldFile(unique_file file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

    std::string Sha256() override {
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN))
            ThrowFileError("Błąd odczytu pliku \"" + path_ + "\".", GetLastError());
        return Sha256OfHandle(file_.get(), path_);
    }

    // Renamed through the handle: the file renamed is the one held, and a
    // link of the new name is replaced, not followed.
    void RenameTo(const std::string& path) override {
        const std::wstring name = Widen(path);
        std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = TRUE;
        info->RootDirectory = nullptr;
        info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        std::copy(name.begin(), name.end(), info->FileName);
        info->FileName[name.size()] = L'\0';
        if (!SetFileInformationByHandle(file_.get(), FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
            ThrowFileError("Nie można zmienić nazwy pliku \"" + path_ + "\" na \"" + path + "\".", GetLastError());
        path_ = path;
    }

    // CreateProcess opens the image sharing reading and deletion, which the
    // held handle allows; the shell is asked only when the system wants the
    // elevation prompt. Either returns once the process exists.
    void Start(const std::string& parameters) override {
        const std::wstring file = FinalPath(file_.get(), path_);
        std::wstring line = L"\"" + file + L"\" " + Widen(parameters);
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(file.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &started)) {
            unique_process process(started.hProcess), thread(started.hThread);
            return;
        }
        if (GetLastError() != ElevationRequired) return;  // not reported: as the shell's start
        const std::wstring arguments = Widen(parameters);
        SHELLEXECUTEINFOW shell{};
        shell.cbSize = sizeof shell;
        shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
        shell.hwnd = GetActiveWindow();
        shell.lpVerb = L"open";
        shell.lpFile = file.c_str();
        shell.lpParameters = arguments.c_str();
        shell.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExW(&shell)) unique_process process(shell.hProcess);
    }

private:
    unique_file file_;
    std::string path_;
};
}  // namespace

std::unique_ptr<HeldFile> Win32Hashing::Hold(const std::string& path) {
    // DELETE lets the holder rename the file; sharing reading only keeps
    // everybody else from writing, deleting or renaming it.
    unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) ThrowFileError("Nie można otworzyć pliku \"" + path + "\".", GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info))
        ThrowFileError("Nie można odczytać atrybutów pliku \"" + path + "\".", GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw PlatformError("Plik \"" + path + "\" jest dowiązaniem do innego miejsca: nie zostanie otwarty.");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw PlatformError("\"" + path + "\" jest folderem, nie plikiem.");
    return std::make_unique<Win32HeldFile>(std::move(file), path);
}
