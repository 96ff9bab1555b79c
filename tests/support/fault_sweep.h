#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/support/simulated_windows.h"

// How the chosen platform call fails.
enum class FaultMode {
    // As the system fails it: the call's failure value (false, nothing found,
    // no status, button 0), or its error where failing means raising; a call
    // that cannot fail is skipped.
    ReturnFailure,
    // Every call raises PlatformError, even one that never does on Windows.
    RaiseError,
};

// Passes every platform call to a simulated Windows, counting them, and fails
// one of them. The progress window is passed through and not counted: it
// reports no failures, and the sweep checks that it ends hidden.
class FaultyPlatform;

struct FaultRun {
    std::size_t failAt = 0;       // 1-based number of the failed call
    FaultMode mode = FaultMode::ReturnFailure;
    std::string failedCall;       // its name, empty when the flow made fewer calls
    std::optional<std::string> escapedError;  // what left the flow, if anything
    std::string Describe() const;
};

// Runs `flow` once over a fresh workstation made by `prepare` to count its
// platform calls, then once per call and mode on a fresh workstation again,
// failing that call; `check` sees each workstation afterwards. Errors that
// leave the flow are caught (the application's error box would show them)
// and reported in the run. Returns the number of calls the clean run made.
std::size_t SweepFaults(const std::function<void(SimulatedWindows&)>& prepare,
                        const std::function<void(Platform&)>& flow,
                        const std::function<void(SimulatedWindows&, const FaultRun&)>& check);

// A single run with the N-th call failed (0: nothing fails); for a failure
// the sweep found.
FaultRun RunWithFault(SimulatedWindows& windows, std::size_t failAt, FaultMode mode,
                      const std::function<void(Platform&)>& flow, std::size_t* callCount = nullptr);
