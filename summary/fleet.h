#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/fleet_report.h"

// Where a workstation stands, in the page's order. A report older than the
// stale limit is Stale whatever it said: its verdict is not the state now.
enum class Standing { Problem, Failed, Stale, Ok };

struct FleetWorkstation {
    FleetReport report;
    Standing standing = Standing::Ok;
    std::optional<std::int64_t> ageSeconds;  // none when the report's time is unknown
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

// One finding across the fleet: by its code, or by its text when the reports
// carry no code.
struct FindingGroup {
    std::string code;  // empty: grouped by the text
    std::string text;  // the text most of them carry
    std::vector<std::string> computers;
};

struct VersionCount {
    std::string version;  // empty: none
    int count = 0;
};

struct ClientMismatch {
    std::string computer, serverVersion, clientVersion;
};

struct Fleet {
    std::vector<FleetWorkstation> workstations;  // problems, failed, stale, OK; by name within each
    std::vector<ListedFile> listedFiles;
    std::vector<SupersededReport> superseded;
    std::vector<FindingGroup> findings;  // the most common first
    std::vector<VersionCount> firebirdVersions, clientVersions;  // the most common first
    std::vector<ClientMismatch> clientMismatches;
    std::vector<std::size_t> interbase;  // indices of the workstations where InterBase is installed or runs
    int ok = 0, problem = 0, failed = 0, stale = 0;
    int unreadFiles = 0;
};

// The fleet from every file's reading, at `nowUtc`; a report is stale when
// its time is unknown or more than `staleDays` days ago.
Fleet SummariseFleet(std::vector<ReportReading> readings, std::int64_t nowUtc, int staleDays);

// 0 when there is at least one workstation, every one is OK and every file
// was read; 2 otherwise.
int FleetExitCode(const Fleet& fleet);
