#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnosis/finding_table.h"
#include "report/report_reader.h"

// Where a workstation stands, in the page's order. A report older than the
// stale limit is Stale whatever it said: its verdict is not the state now.
// One whose own time and its file's (the file server's clock) differ by more
// than a day has a clock that cannot be trusted: Clock. Never: named in the
// list of expected computers, with no report at all.
enum class Standing { Problem, Failed, Clock, Stale, Never, Ok };

// What became of a workstation since the previous summary.
enum class Change { None, New, BecameProblem, Fixed, WentSilent };

struct FleetWorkstation {
    FleetReport report;  // Never: only the computer's name
    Standing standing = Standing::Ok;
    std::optional<std::int64_t> ageSeconds;   // by the file's time when known; none when unknown
    std::optional<std::int64_t> skewSeconds;  // the report's time ahead (+) of its file's, or of now
    std::string key;                          // the folded name: one machine, one key
    Change change = Change::None;
};

// A file listed at the bottom of the page: one that could not be read (no
// report), or one read only in part (a newer schema).
struct ListedFile {
    std::string file;
    std::string reason;
    bool readInPart = false;
};

struct SupersededReport {
    std::string file, computer, time;
    std::string newerFile;
};

// One kind of finding across the fleet's current reports: by its code, or by
// its text when the reports carry no code.
struct FindingGroup {
    std::string code;  // empty: grouped by the text
    std::string title;  // the code's fixed title; for a code unknown here, the text most carry
    FindingSeverity severity = FindingSeverity::Problem;
    std::string action;
    std::vector<std::size_t> workstations;  // indices of current workstations that report it
    int staleCount = 0;                     // of stale (or clock-wrong) ones, not counted above
};

struct VersionCount {
    std::string version;  // empty: none
    int count = 0;
};

struct ClientMismatch {
    std::string computer, serverVersion, clientVersion;
};

// A workstation as the previous summary left it.
struct PreviousWorkstation {
    Standing standing = Standing::Ok;
    std::string computer;
};
using PreviousState = std::map<std::string, PreviousWorkstation>;  // by the folded name

// A machine of the previous summary that has no row now (its report is gone).
struct VanishedWorkstation {
    std::string computer;
    Standing was = Standing::Ok;
};

struct Fleet {
    std::vector<FleetWorkstation> workstations;  // by standing, then by name within each
    std::vector<ListedFile> listedFiles;
    std::vector<SupersededReport> superseded;
    std::vector<FindingGroup> findings;  // problems first, the most common first
    std::vector<VersionCount> firebirdVersions, clientVersions;  // the most common first
    std::vector<ClientMismatch> clientMismatches;
    std::vector<std::size_t> interbase;  // indices of the workstations where InterBase is installed or runs
    std::vector<VanishedWorkstation> vanished;
    bool firstRun = true;  // no usable state of a previous summary
    int ok = 0, problem = 0, failed = 0, clock = 0, stale = 0, never = 0;
    int unreadFiles = 0;
    int suspectNames = 0;  // reports whose name is no computer name or not their file's
};

struct FleetInputs {
    std::int64_t nowUtc = 0;
    int staleDays = 7;
    std::vector<std::string> expected;    // computers that should report; empty: no list
    std::optional<PreviousState> previous;  // none: the first run
};

// Reports whose own time and their file's differ by more than this have a
// clock that is wrong.
inline constexpr std::int64_t MaxClockSkewSeconds = 86400;

// The fleet from every file's reading.
Fleet SummariseFleet(std::vector<ReportReading> readings, const FleetInputs& inputs);

// The fleet as the next run compares it.
PreviousState StateOf(const Fleet& fleet);

// Whether a workstation's report is the state now (its findings count).
bool Current(Standing standing);

// 0 when there is at least one workstation, every one is OK and every file
// was read; 2 otherwise.
int FleetExitCode(const Fleet& fleet);
