#pragma once
#include <string>
#include <vector>

#include "summary/fleet.h"

// One workstation's columns as the page and the sheet both show them, in
// plain text (each writer escapes for its own format).
struct WorkstationColumns {
    std::string computer;
    std::string age;      // "2 godz. temu"
    std::string time;     // the report's own time, as written
    std::string verdict;  // the verdict, or why there is none
    std::string firebird, interbase, clientLibrary, firewall, port3050;
    bool clientMismatch = false;
    std::vector<std::string> findings;
};

// The page's and the sheet's header of those columns.
std::vector<std::string> WorkstationColumnNames();

WorkstationColumns ColumnsOf(const FleetWorkstation& workstation);

// The name of a standing as the counts say it: "z problemem", "diagnoza
// nieudana", "nieaktualne", "OK".
std::string StandingName(Standing standing);
