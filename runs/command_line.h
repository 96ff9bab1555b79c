#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the command line asks of this run.
enum class RunMode {
    Window,           // no argument, two and more that are not all switches (with no
                      // -SILENT, -STATUS or -LOG among them), -LOG=PATH alone
    Automatic,        // -AUTO: the configuration with its questions
    Silent,           // -SILENT: the configuration with nobody at the machine
    Status,           // -STATUS[=PATH]: one diagnosis written as a report
    Summary,          // -SUMMARY=FOLDER: the fleet's page and sheet from the reports in FOLDER
    ExitAtOnce,       // one unknown argument
    InvalidArguments  // a switch of the list in a wrong form, two that exclude each other, or
                      // an unknown argument beside -SILENT, -STATUS or -LOG
};

struct CommandLine {
    RunMode mode = RunMode::Window;
    std::optional<std::string> statusPath;  // -STATUS=PATH; none: standard output
    std::optional<std::string> logPath;     // -LOG=PATH; none: the usual place
    std::string summaryFolder;              // -SUMMARY=FOLDER
    int staleDays = 7;                      // -STALE=DAYS, beside -SUMMARY only
    std::optional<std::string> summaryOut;  // -OUT=FOLDER, beside -SUMMARY only; none: the reports' folder
    std::optional<std::string> expectedFile;  // -EXPECTED=FILE, beside -SUMMARY only
    bool openToLegacyClients = false;       // -LEGACYCLIENTS, beside -SILENT only
    std::string invalidReason;              // why the arguments were refused
    std::string unknownArgument;            // the one argument that ended the run at once
};

// Arguments as the command line gives them, without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The arguments of a whole command line (as the system hands it over, the
// program's own path first), split as Windows' shell splits it: blanks and
// tabs separate; quotes group and are dropped; 2n backslashes before a quote
// are n backslashes and the quote groups, 2n+1 are n and a literal quote; a
// third quote in a row is a literal one. The program's path ends at its
// closing quote, or at the first blank, and is not returned. Done here, not
// by the shell's library, so that a run without a window never loads it.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Nobody is there to answer a box: every way but the window and -AUTO's
// questions. Such a run shows no box of its own or of the system's, and
// whatever escapes it is logged and ends it with 1.
inline bool Unattended(RunMode mode) { return mode != RunMode::Window && mode != RunMode::Automatic; }

// The system's "invalid parameter", the exit code of refused arguments.
inline constexpr int ExitInvalidParameter = 87;
