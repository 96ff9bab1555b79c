#pragma once
#include <string>

#include "summary/fleet.h"

// The fleet as a sheet for Excel in Polish settings: UTF-8 with a byte order
// mark, ";" between fields, CRLF between rows, one row per workstation with
// the page's columns (and the report's own time), the findings joined by
// " | ".
std::string FleetSheet(const Fleet& fleet);

// One field: quoted when it holds ";", a quote or a line break (a quote
// inside doubled); one that Excel would take for a formula (it starts with
// "=", "+", "-", "@", a tab or a carriage return) is written after an
// apostrophe, so that Excel shows it as text and never evaluates it.
std::string SheetField(const std::string& text);
