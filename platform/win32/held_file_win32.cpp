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

// The name as the file system takes it, whatever its length.
std::wstring ExtendedPath(const std::wstring& name) {
    if (name.rfind(L"\\\\?\\", 0) == 0) return name;
    if (name.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + name.substr(2);
    return L"\\\\?\\" + name;
}

unique_process Duplicate(HANDLE process) {
    unique_process copy;
    if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), copy.put(), 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        ThrowLastError();
    return copy;
}

using unique_job = unique_process;  // a job object closes as any kernel object

// The program and, through its job, every program it starts: ended together.
class Win32RunningProgram final : public RunningProgram {
public:
    Win32RunningProgram(unique_process process, unique_job job) : process_(std::move(process)), job_(std::move(job)) {}
    ProgramExit Wait(std::uint32_t timeoutMs) override {
        if (!process_) return ProgramExit{};  // the shell gave no process to wait for
        const DWORD waited = WaitForSingleObject(process_.get(), timeoutMs);
        if (waited == WAIT_TIMEOUT) return ProgramExit{};
        if (waited != WAIT_OBJECT_0) ThrowLastError();
        DWORD code = 0;
        if (!GetExitCodeProcess(process_.get(), &code)) ThrowLastError();
        return ProgramExit{true, code};
    }
    void EndTree() override {
        constexpr UINT Ended = 1;
        if (job_) {
            if (!TerminateJobObject(job_.get(), Ended)) ThrowLastError();
        } else if (process_ && !TerminateProcess(process_.get(), Ended) &&
                   WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
            ThrowLastError();
        }
        // Termination is asynchronous: the file stays held until it is done.
        if (process_) WaitForSingleObject(process_.get(), 5000);
    }

private:
    unique_process process_;
    unique_job job_;
};

// A job the started program and its own programs belong to. None when the
// system refuses one (a program already in a job that allows no other on
// Windows 7): the program alone can still be ended then.
unique_job JobFor(HANDLE process) {
    unique_job job(CreateJobObjectW(nullptr, nullptr));
    if (!job || !AssignProcessToJobObject(job.get(), process)) return unique_job();
    return job;
}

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
        if (CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                           folder.c_str(), &startup, &started))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == Attempts) return false;
        Sleep(100);
    }
}

// The file's identity on its volume: the same after a rename, different
// for any other file put under its name.
struct FileIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        ThrowFileError("Nie można odczytać atrybutów pliku \"" + path + "\".", GetLastError());
    return info;
}

FileIdentity IdentityOf(HANDLE file, const std::string& path) {
    const BY_HANDLE_FILE_INFORMATION info = InformationOf(file, path);
    return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

class Win32HeldFile final : public HeldFile {
public:
    Win32HeldFile(unique_file file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

    std::string Sha256() override {
        if (!file_) throw PlatformError("Program \"" + path_ + "\" został już uruchomiony.");
        digest_ = DigestThrough(file_.get());
        return digest_;
    }

    // Renamed through the handle: the file renamed is the one held, and a
    // link of the new name is replaced, not followed.
    void RenameTo(const std::string& path) override {
        if (!file_) throw PlatformError("Program \"" + path_ + "\" został już uruchomiony.");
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

    // The program is started holding its file by a handle it can live with:
    // an installer's loader opens its own file for reading and shares only
    // reading, which any handle with delete access makes fail. CreateProcess
    // opens the image sharing reading, which that handle allows; the shell is
    // asked only when the system wants the elevation prompt. Either returns
    // once the process exists, in a job of its own so that it can be ended
    // with whatever it started. The handle then goes to an owner in the
    // background that lets it go when the process ends, whoever waits for it
    // or not.
    std::unique_ptr<RunningProgram> Start(const std::string& parameters) override {
        if (!file_) throw PlatformError("Program \"" + path_ + "\" został już uruchomiony.");
        unique_file reader = ReadingHold();
        const std::wstring file = FinalPath(reader.get(), path_);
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
        unique_job job;
        if (CreateProcessRetrying(file, buffer, folder, startup, started)) {
            process.reset(started.hProcess);
            unique_process thread(started.hThread);
            // Into its job before its first instruction, so that nothing it
            // starts escapes.
            job = JobFor(process.get());
            if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
                const DWORD code = GetLastError();
                TerminateProcess(process.get(), 1);
                ThrowFileError("Nie można uruchomić programu \"" + path_ + "\".", code);
            }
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
            // Already running: what it started before this line stays outside.
            if (process) job = JobFor(process.get());
        }
        if (process) {
            std::thread([held = std::move(reader), running = Duplicate(process.get())] {
                WaitForSingleObject(running.get(), INFINITE);
            }).detach();
        }
        return std::make_unique<Win32RunningProgram>(std::move(process), std::move(job));
    }

private:
    std::string DigestThrough(HANDLE file) {
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
            ThrowFileError("Błąd odczytu pliku \"" + path_ + "\".", GetLastError());
        return Sha256OfHandle(file, path_);
    }

    // The delete handle gives way to one with read access that shares only
    // reading: it still keeps everybody from writing, renaming or deleting
    // the file. The two cannot be open together, so the new one must find
    // the very file held (its identity on the volume) with the bytes that
    // were hashed; anything else is refused and started nowhere.
    unique_file ReadingHold() {
        const std::wstring name = FinalPath(file_.get(), path_);
        const FileIdentity held = IdentityOf(file_.get(), path_);
        file_.reset();
        unique_file reader(CreateFileW(ExtendedPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                       nullptr));
        if (!reader) ThrowFileError("Nie można otworzyć pliku \"" + path_ + "\" do uruchomienia.", GetLastError());
        const BY_HANDLE_FILE_INFORMATION info = InformationOf(reader.get(), path_);
        const FileIdentity found{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
        if (!(found == held) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            (!digest_.empty() && DigestThrough(reader.get()) != digest_))
            throw PlatformError("Plik \"" + path_ + "\" został podmieniony lub zmieniony po sprawdzeniu: nie zostanie uruchomiony.");
        return reader;
    }

    unique_file file_;
    std::string path_;
    std::string digest_;  // of the bytes read through the hold, when asked for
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
