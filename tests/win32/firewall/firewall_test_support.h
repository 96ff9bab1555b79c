#pragma once
// What the firewall tests share: the stand-in COM server registered in place
// of the prefix's own firewall objects for one test, and its state.
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/win32/unique_handle.h"

namespace firewalltest {

using Lines = std::vector<std::wstring>;

// The stand-in's DLL, as the build gave it (a Linux path under Wine).
void SetStandinPath(const std::wstring& buildPath);

// True when the server of either firewall class is the stand-in.
bool StandinIsRegistered();

// Puts the prefix's own servers back after a run that died while the
// stand-in was registered; nothing happens when there is nothing to restore.
void RestoreFirewallServers();

// The stand-in as the server of both firewall classes for one test; the
// prefix's own servers come back on every way out.
class StandinRegistration {
public:
    StandinRegistration();
    ~StandinRegistration();
    StandinRegistration(const StandinRegistration&) = delete;
    StandinRegistration& operator=(const StandinRegistration&) = delete;
};

// The stand-in's state, empty at the start and at the end of a test.
class StandinState {
public:
    StandinState() { Clear(); }
    ~StandinState() { Clear(); }
    StandinState(const StandinState&) = delete;
    StandinState& operator=(const StandinState&) = delete;

    static void Clear();

    void Set(const wchar_t* name, DWORD value);
    void SetFailure(const wchar_t* name, HRESULT failure) { Set(name, static_cast<DWORD>(failure)); }
    void SetPorts(const Lines& ports);
    Lines Read(const wchar_t* name) const;
    DWORD LiveObjects() const;
    DWORD AddedCount() const;
    // The key of the number-th entry added, from 1.
    unique_hkey Added(int number) const;
};

// Runs the call and hands back the PlatformError it raised; fails the test
// when it raised nothing.
template <typename Call>
std::optional<PlatformError> ErrorOf(Call call) {
    try {
        call();
    } catch (const PlatformError& error) {
        return error;
    }
    ADD_FAILURE() << "no PlatformError was raised";
    return std::nullopt;
}

}  // namespace firewalltest
