// A file held from its check to the end of the program started from it:
// opened without following links, shared for reading only, so that no other
// process can write, delete or rename it (nor the folders above it) while
// it is checked, started and run.
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <thread>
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

unique_process Duplicate(HANDLE process) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowLastError();
    return unique_process(copy);
}

class Win32RunningProgram final : public RunningProgram {
public:
    explicit Win32RunningProgram(unique_process process) : process_(std::move(process)) {}
    ProgramExit Wait(std::uint32_t timeoutMs) override {
        if (!process_) return ProgramExit{};  // the shell gave no process to wait for
        const DWORD waited = WaitForSingleObject(process_.get(), timeoutMs);
        if (waited == WAIT_TIMEOUT) return ProgramExit{};
        if (waited != WAIT_OBJECT_0) ThrowLastError();
        DWORD code = 0;
        if (!GetExitCodeProcess(process_.get(), &code)) ThrowLastError();
        return ProgramExit{true, code};
    }

private:
    unique_process process_;
};

// The folder the program starts in: the one it lies in ("C:\" for a root).
std::wstring FolderOf(const std::wstring& file) {
    const std::wstring folder = file.substr(0, file.find_last_of(L'\\'));
    return folder.size() == 2 && folder[1] == L':' ? folder + L"\\" : folder;
}

// A start refused with ERROR_INTERNAL_ERROR is tried again a few times: the
// refusal can be momentary (seen under Wine right after another start), and
// the held file is the only way the installer is started.
bool CreateProcessRetrying(const std::wstring& file, std::vector<wchar_t>& line, const std::wstring& folder,
                           STARTUPINFOW& startup, PROCESS_INFORMATION& started) {
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                           &started))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == Attempts) return false;
        Sleep(100);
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
    // elevation prompt. Either returns once the process exists. The handle
    // then goes to an owner in the background that lets it go when the
    // process ends, whoever waits for it or not.
    std::unique_ptr<RunningProgram> Start(const std::string& parameters) override {
        if (!file_) throw PlatformError("Program \"" + path_ + "\" został już uruchomiony.");
        const std::wstring file = FinalPath(file_.get(), path_);
        const std::wstring folder = FolderOf(file);
        std::wstring line = L"\"" + file + L"\" " + Widen(parameters);
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION started{};
        unique_process process;
        if (CreateProcessRetrying(file, buffer, folder, startup, started)) {
            process.reset(started.hProcess);
            unique_process thread(started.hThread);
        } else {
            const DWORD code = GetLastError();
            if (code != ElevationRequired) ThrowFileError("Nie można uruchomić programu \"" + path_ + "\".", code);
            const std::wstring arguments = Widen(parameters);
            SHELLEXECUTEINFOW shell{};
            shell.cbSize = sizeof shell;
            shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
            shell.hwnd = GetActiveWindow();
            shell.lpVerb = L"open";
            shell.lpFile = file.c_str();
            shell.lpParameters = arguments.c_str();
            shell.lpDirectory = folder.c_str();
            shell.nShow = SW_SHOWNORMAL;
            if (!ShellExecuteExW(&shell))
                ThrowFileError("Nie można uruchomić programu \"" + path_ + "\".", GetLastError());
            process.reset(shell.hProcess);
        }
        if (process) {
            std::thread([held = std::move(file_), running = Duplicate(process.get())] {
                WaitForSingleObject(running.get(), INFINITE);
            }).detach();
        }
        file_.reset();
        return std::make_unique<Win32RunningProgram>(std::move(process));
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
