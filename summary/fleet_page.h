#pragma once
#include <string>

#include "platform/session.h"
#include "summary/fleet.h"

// What the page says of its own making.
struct PageContext {
    std::string folder;  // as the command line gave it
    LocalTime made;
    int staleDays = 7;
    std::string programVersion;
};

// The fleet as one self-contained HTML page in Polish: no script, nothing
// loaded from outside it, a Content-Security-Policy that forbids scripts,
// and every text taken from a report escaped.
std::string FleetPage(const Fleet& fleet, const PageContext& context);
