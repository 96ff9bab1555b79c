#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/session.h"
#include "summary/fleet.h"
#include "summary/fleet_history.h"

// What the page says of its own making.
struct PageContext {
    std::string folder;     // of the reports, as the command line gave it
    bool sharedOutput = false;  // written into the reports' folder, which workstations can write
    LocalTime made;
    int staleDays = 7;
    std::string programVersion;
    bool expectedList = false;  // a list of expected computers was given
    std::vector<HistoryRow> history;  // every run's counts, this one last
};

// The page never grows past this, whatever the reports hold: rows that do
// not fit are left out, and the page says how many.
inline constexpr std::size_t MaxPageBytes = 5 * 1000 * 1000;

// The fleet as one self-contained HTML page in Polish: no script, nothing
// loaded from outside it, a Content-Security-Policy that forbids scripts,
// and every text taken from a report escaped and isolated in its own
// direction (<bdi>).
std::string FleetPage(const Fleet& fleet, const PageContext& context);
