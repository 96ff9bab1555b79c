#include "tests/win32/win32_test_support.h"

#include <algorithm>
#include <stdexcept>

#include "platform/win32/system_error.h"
#include "platform/win32/text.h"

namespace win32test {
namespace {
std::wstring fixturesFolder;
std::wstring keepwarmPath;

[[noreturn]] void Fail(const std::string& what, DWORD code) {
    throw std::runtime_error(what + ": " + SystemMessage(code) + " (" + std::to_string(code) + ")");
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}
}  // namespace

void SetFixturePaths(const std::wstring& fixtures, const std::wstring& keepwarm) {
    fixturesFolder = WithoutTrailingBackslash(WindowsPath(fixtures));
    keepwarmPath = WindowsPath(keepwarm);
}

std::wstring WindowsPath(const std::wstring& buildPath) {
    // Under Wine the build's paths are Linux paths, which only Wine itself can
    // map to a drive; on Windows they are Windows paths with forward slashes.
    using ToDosName = wchar_t*(CDECL*)(const char*);
    const auto toDos = reinterpret_cast<ToDosName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    if (toDos != nullptr && !buildPath.empty() && buildPath.front() == L'/') {
        if (wchar_t* dos = toDos(Narrow(buildPath).c_str())) {
            std::wstring converted(dos);
            HeapFree(GetProcessHeap(), 0, dos);
            return converted;
        }
    }
    std::wstring path = buildPath;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring FixturesFolder() {
    if (fixturesFolder.empty()) throw std::runtime_error("no --fixtures=FOLDER given");
    return fixturesFolder;
}

std::wstring FixturePath(const std::wstring& fileName) { return FixturesFolder() + L"\\" + fileName; }

std::wstring KeepwarmPath() {
    if (keepwarmPath.empty()) throw std::runtime_error("no --keepwarm=FILE given");
    return keepwarmPath;
}

std::string Utf8(const std::wstring& text) { return Narrow(text); }

// ---------------------------------------------------------------- processes

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        Fail("CreateProcess " + Narrow(commandLine), GetLastError());
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
}

ChildProcess::~ChildProcess() {
    if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 10000);
    }
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    return WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

// ----------------------------------------------------------------- services

namespace {
unique_schandle OpenManager() {
    unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) Fail("OpenSCManager", GetLastError());
    return manager;
}

unique_schandle OpenExisting(const std::wstring& name) {
    unique_schandle manager = OpenManager();
    unique_schandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
    if (!service) Fail("OpenService " + Narrow(name), GetLastError());
    return service;
}

SERVICE_STATUS_PROCESS StatusOf(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof status, &needed))
        status.dwCurrentState = SERVICE_STOPPED;
    return status;
}

void TerminateServiceProcess(DWORD processId) {
    if (processId == 0) return;
    unique_file process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process) return;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 10000);
}
}  // namespace

ScopedService::ScopedService(const std::wstring& name, const std::wstring& commandLine) : name_(name) {
    Remove(name_);
    unique_schandle manager = OpenManager();
    // As the program creates the servers' services: own process, interactive,
    // started on demand, local system account.
    unique_schandle service(CreateServiceW(manager.get(), name_.c_str(), name_.c_str(), SERVICE_ALL_ACCESS,
                                           SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, commandLine.c_str(),
                                           nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service) Fail("CreateService " + Narrow(name_), GetLastError());
}

ScopedService::~ScopedService() {
    try {
        Remove(name_);
    } catch (const std::exception&) {
        // Nothing more can be done from a destructor; the stand-in's own
        // lifetime still ends its process.
    }
}

void ScopedService::Start() {
    unique_schandle service = OpenExisting(name_);
    if (!StartServiceW(service.get(), 0, nullptr)) Fail("StartService " + Narrow(name_), GetLastError());
}

void ScopedService::Stop() {
    unique_schandle service = OpenExisting(name_);
    SERVICE_STATUS status{};
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status))
        Fail("ControlService STOP " + Narrow(name_), GetLastError());
}

void ScopedService::Remove(const std::wstring& name) {
    unique_schandle manager = OpenManager();
    {
        unique_schandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
        if (!service) return;
        const SERVICE_STATUS_PROCESS status = StatusOf(service.get());
        if (status.dwCurrentState != SERVICE_STOPPED) {
            SERVICE_STATUS ignored{};
            const auto stopped = [&] { return StatusOf(service.get()).dwCurrentState == SERVICE_STOPPED; };
            const bool accepted = ControlService(service.get(), SERVICE_CONTROL_STOP, &ignored) != 0;
            // A service that refuses the stop (one still starting) loses its
            // process. Wine's manager goes on reporting the state the process
            // last reported, so there is nothing more to wait for.
            if (!accepted || !WaitUntil(stopped, 10s)) TerminateServiceProcess(status.dwProcessId);
        }
        DeleteService(service.get());
    }
    WaitUntil(
        [&] {
            unique_schandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
            return !service;
        },
        10s);
}

// ----------------------------------------------------------------- registry

namespace {
std::optional<DWORD> ReadValue(const std::wstring& key, const std::wstring& valueName, std::vector<BYTE>& data) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return std::nullopt;
    unique_hkey opened(raw);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.assign(size, 0);
    if (RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return type;
}

unique_hkey CreateKey(const std::wstring& key) {
    HKEY raw = nullptr;
    const LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                    &raw, nullptr);
    if (rc != ERROR_SUCCESS) Fail("RegCreateKeyEx " + Narrow(key), static_cast<DWORD>(rc));
    return unique_hkey(raw);
}
}  // namespace

bool RegistryKeyExists(const std::wstring& key) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    RegCloseKey(raw);
    return true;
}

std::vector<BYTE> RegistryText(const std::wstring& text, bool withTerminator) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + (withTerminator ? 1 : 0)) * sizeof(wchar_t));
}

ScopedRegistryValue::ScopedRegistryValue(std::wstring key, std::wstring valueName)
    : key_(std::move(key)), valueName_(std::move(valueName)) {
    // The outermost missing key of the path is the one to delete at the end.
    for (size_t end = key_.find(L'\\'); ; end = key_.find(L'\\', end + 1)) {
        const std::wstring prefix = key_.substr(0, end);
        if (!RegistryKeyExists(prefix)) {
            createdKey_ = prefix;
            break;
        }
        if (end == std::wstring::npos) break;
    }
    if (createdKey_.empty()) oldType_ = ReadValue(key_, valueName_, oldData_);
}

ScopedRegistryValue::~ScopedRegistryValue() {
    if (!createdKey_.empty()) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, createdKey_.c_str());
        return;
    }
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
    unique_hkey opened(raw);
    if (oldType_)
        RegSetValueExW(opened.get(), valueName_.c_str(), 0, *oldType_, oldData_.data(),
                       static_cast<DWORD>(oldData_.size()));
    else
        RegDeleteValueW(opened.get(), valueName_.c_str());
}

void ScopedRegistryValue::Set(DWORD type, const std::vector<BYTE>& data) {
    unique_hkey opened = CreateKey(key_);
    const LONG rc = RegSetValueExW(opened.get(), valueName_.c_str(), 0, type, data.data(),
                                   static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS) Fail("RegSetValueEx " + Narrow(valueName_), static_cast<DWORD>(rc));
}

void ScopedRegistryValue::SetString(const std::wstring& text) { Set(REG_SZ, RegistryText(text)); }

void ScopedRegistryValue::Remove() {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, &raw) != ERROR_SUCCESS) return;
    unique_hkey opened(raw);
    RegDeleteValueW(opened.get(), valueName_.c_str());
}

// -------------------------------------------------------- folders and files

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::wstring& folder) {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    previous_ = buffer;
    if (!SetCurrentDirectoryW(folder.c_str())) Fail("SetCurrentDirectory " + Narrow(folder), GetLastError());
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() { SetCurrentDirectoryW(previous_.c_str()); }

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    path_ = std::filesystem::path(temp) /
            (L"ustawnik-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::Create(const std::wstring& fileName, const std::string& content) {
    const std::wstring file = (path_ / fileName).wstring();
    unique_file handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    if (!handle) Fail("CreateFile " + Narrow(file), GetLastError());
    DWORD written = 0;
    WriteFile(handle.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    return file;
}

}  // namespace win32test
