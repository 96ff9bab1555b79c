#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/fleet.h"

// One workstation's columns as the page and the sheet both show them, in
// plain text (each writer escapes for its own format).
struct WorkstationColumns {
    std::string computer;
    std::string nameNote;  // why the name is suspect; empty when it is not
    std::string standing;  // StandingName
    std::string utcTime;   // the report's time in UTC, ISO 8601; empty when unknown
    std::optional<std::int64_t> ageHours;
    std::string codes;     // the findings' codes, separated by blanks
    std::string change;    // ChangeName
    std::string age;      // "2 godz. temu"
    std::string time;     // the report's own time, as written
    std::string verdict;  // the verdict, or why there is none
    std::string firebird, interbase, clientLibrary, firewall, port3050;
    bool clientMismatch = false;
    std::vector<std::string> findings;
    std::vector<std::string> cuts;  // what was left out of the report
};

// The page's and the sheet's header of those columns.
std::vector<std::string> WorkstationColumnNames();

WorkstationColumns ColumnsOf(const FleetWorkstation& workstation);

// The name of a standing as the counts say it: "z problemem", "diagnoza
// nieudana", "nieaktualne", "OK".
std::string StandingName(Standing standing);

// "nowe", "nowy problem", "naprawione", "zamilkło"; empty for no change.
std::string ChangeName(Change change);
