#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class TfrmMain;

// The program's version as its version resource gives it.
std::string ProgramVersion();

// Runs what the command line asks for on this platform, with the action log
// written throughout; `runWindow` shows the window and runs it to its end
// (only the Windows build has one); `onFormCreated` sees the form before it
// runs. Returns the exit code.
int RunCommandLine(const std::vector<std::string>& arguments, Platform& platform,
                   const std::function<int(TfrmMain&)>& runWindow,
                   const std::function<void(TfrmMain&)>& onFormCreated = {});

// Exit codes of the unattended ways.
inline constexpr int ExitConfigured = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitProblemRemains = 2;
inline constexpr int ExitElevationRequired = 740;
// The system's "another installation is already in progress": another copy
// of the program changes the workstation.
inline constexpr int ExitAnotherCopyChanges = 1618;
// The installer finished but the machine must restart before it is done.
inline constexpr int ExitRestartRequired = 3010;
