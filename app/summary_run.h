#pragma once
#include "app/action_log.h"
#include "app/command_line.h"
#include "platform/platform.h"

// -SUMMARY=FOLDER: the reports in FOLDER made into FOLDER\index.html and
// FOLDER\stanowiska.csv, each written whole through a temporary file; nothing
// on the workstation changes. Returns the exit code: 0 when every workstation
// is OK, 2 when any is not (or a file could not be read), 1 when the folder
// cannot be read or the page or the sheet cannot be written.
int RunSummary(const CommandLine& command, Platform& platform, ActionLog& log);
