#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/program_waits.h"

// The installer when nobody is at the machine: how it is started, and what
// its end means for the run.

// Nothing on the screen, no message box, no restart of its own; /LOG= names
// the file it writes its log to (quoted when it holds blanks), none when
// `setupLogPath` is empty.
std::string SilentInstallerSwitches(const std::string& setupLogPath);

// Whether the installer's own log says the machine must restart before the
// installation is complete (its "restart needed? Yes" line).
bool SetupLogAsksForRestart(const std::string& setupLog);

struct InstallerOutcome {
    bool endsRun = false;         // the run stops here, with exitCode
    int exitCode = 0;
    bool restartRequired = false;  // the run goes on, and ends with the restart code
    std::string logLine;
};

// What the run makes of the installer at `file`, waited for until `waitedMs`
// from the run's start:
// finished with 0 the run goes on (to end asking for a restart when its log
// says one is needed); the code of "a restart is needed before installing"
// ends it asking for the restart; any other code, or an installer still
// running (for its caller to end), ends it as failed.
InstallerOutcome JudgeInstaller(const std::string& file, const ProgramExit& exit,
                                const std::optional<std::string>& setupLog, std::uint32_t waitedMs);
