#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/report_schema.h"

// One workstation's report as the summary reads it back: what the page and
// the sheet show, whichever schema wrote it. Texts are UTF-8 as the report
// had them; a field missing or of another type reads as unknown.
struct ReportedServer {
    bool installed = false;
    bool running = false;
    std::string runningAs;  // "service", "application", or empty
    std::string version;
};

struct ReportedListener {
    std::int64_t pid = 0;
    std::string executable;
    std::vector<std::string> services;
};

struct ReportedFinding {
    std::string code;  // empty when the report carries none (the first schema)
    std::string text;
};

struct FleetReport {
    std::string file;  // the report's file name in the folder
    // The file's last write by the clock of the machine holding the folder,
    // from its listing; none when the listing gave none.
    std::optional<std::int64_t> fileUtc;
    int schema = 1;
    std::string computer;  // as shown: hidden characters written out, cut when too long
    bool computerValid = true;         // a valid NetBIOS name, nothing hidden in it
    bool computerMatchesFile = true;   // the file is named COMPUTER.json
    std::vector<std::string> cuts;     // what was left out of this report, and why
    std::string time;                    // as written
    std::optional<std::int64_t> utc;     // when it could be read
    std::string programVersion;
    std::string windowsVersion;
    std::optional<std::string> verdict;  // none: the diagnosis failed
    std::optional<std::string> error;
    std::vector<ReportedFinding> findings;
    std::vector<std::string> messages;
    ReportedServer firebird, interbase;
    struct {
        std::string version;
        std::optional<bool> matchesServer;
        std::string error;
    } clientLibrary;
    struct {
        std::string state;  // "on", "off", "unavailable", or empty
        std::optional<bool> port3050Open;
        std::string error;
    } firewall;
    struct {
        std::optional<std::vector<ReportedListener>> listeners;  // none: not read
        std::string error;
    } port3050;
    std::optional<std::int64_t> exitCode;  // of the run that wrote it, when known
};


// What came of reading one file: the report, and why it is listed at the
// bottom of the page (empty when it is not). A file of a newer schema gives
// both: the report as far as it could be read, and the note.
struct ReportReading {
    std::string file;
    std::optional<FleetReport> report;
    std::string problem;
};

// At most this many findings, messages and listeners of one report are kept.
inline constexpr std::size_t MaxReportItems = 100;

// Reads one report's bytes (UTF-8, a byte order mark allowed). Every text
// is as VisibleText makes it: nothing hidden, none longer than MaxFieldChars.
ReportReading ReadFleetReport(const std::string& file, const std::string& bytes);
