#pragma once
#include "runs/action_log.h"
#include "runs/command_line.h"
#include "platform/platform.h"

// -SUMMARY=FOLDER: the reports in FOLDER made into index.html, stanowiska.csv
// and pominiete.csv, with the run's counts appended to historia.csv and its
// state kept for the next run's "what changed", all in the folder of -OUT
// (FOLDER itself without it, which the page and the log then warn of); each
// written whole through a temporary file; nothing on the workstation
// changes. Returns the exit code: 0 when every workstation is OK, 2 when
// any is not (or a file could not be read), 1 when the folder cannot be
// listed, the list of expected computers cannot be read, or any of the
// files cannot be written (the others still are).
int RunSummary(const CommandLine& command, Platform& platform, ActionLog& log);
