#pragma once
// What the Win32-layer tests share: where the build put the fixtures, waiting
// with a bound, and guards that put the system back as they found it (registry
// values, services, processes, the current directory, scratch folders) on
// every way out of a test, failed assertions included.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace win32test {

using namespace std::chrono_literals;

// Called once by main with the build's paths; under Wine they are Linux paths.
void SetFixturePaths(const std::wstring& fixturesFolder, const std::wstring& keepwarm);

// A path the build gave, as Windows sees it.
std::wstring WindowsPath(const std::wstring& buildPath);
// The folder of the server stand-ins, without a trailing backslash.
std::wstring FixturesFolder();
std::wstring FixturePath(const std::wstring& fileName);
// A program without a version resource.
std::wstring KeepwarmPath();

std::string Utf8(const std::wstring& text);

// Polls until the condition holds; false when the time ran out first.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// A process the test started; terminated at the end unless it ended already.
class ChildProcess {
public:
    ChildProcess(const std::wstring& program, const std::wstring& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool WaitForExit(std::chrono::milliseconds timeout);
    DWORD ExitCode() const;
    DWORD Id() const { return GetProcessId(process_.get()); }
    HANDLE Handle() const { return process_.get(); }

private:
    unique_file process_;
};

// A service in the local service manager, created as the program creates the
// servers' services. A leftover of the same name from an earlier run is
// removed first; at the end the service is stopped (its process terminated
// if it will not stop) and deleted.
class ScopedService {
public:
    ScopedService(const std::wstring& name, const std::wstring& commandLine);
    ~ScopedService();
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

    void Start();
    void Stop();

    static void Remove(const std::wstring& name);

private:
    std::wstring name_;
};

// One value under HKEY_LOCAL_MACHINE, written or removed for one test. At the
// end the previous value comes back, or the value goes; keys that had to be
// created for it are deleted again.
class ScopedRegistryValue {
public:
    ScopedRegistryValue(std::wstring key, std::wstring valueName);
    ~ScopedRegistryValue();
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

    void Set(DWORD type, const std::vector<BYTE>& data);
    // REG_SZ with its terminating NUL.
    void SetString(const std::wstring& text);
    void Remove();

private:
    std::wstring key_;
    std::wstring valueName_;
    std::wstring createdKey_;  // the outermost key this guard created, if any
    std::optional<DWORD> oldType_;
    std::vector<BYTE> oldData_;
};

bool RegistryKeyExists(const std::wstring& key);
// The bytes of a text as the registry stores it, with or without its NUL.
std::vector<BYTE> RegistryText(const std::wstring& text, bool withTerminator = true);

class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::wstring& folder);
    ~ScopedCurrentDirectory();
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::wstring previous_;
};

// A fresh folder under the user's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring Path() const { return path_.wstring(); }
    std::wstring Create(const std::wstring& fileName, const std::string& content = "x");

private:
    std::filesystem::path path_;
};

}  // namespace win32test
