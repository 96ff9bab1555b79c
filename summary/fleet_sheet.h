#pragma once
#include <string>
#include <string_view>

#include "summary/fleet.h"

// The fleet as a sheet for Excel in Polish settings, made for filtering:
// UTF-8 with a byte order mark, ";" between fields, CRLF between rows, one
// row per workstation: its name, standing, change since the last summary,
// the report's time in UTC (ISO 8601), its age in whole hours (a number),
// the page's columns, the findings' codes and texts, and notes.
std::string FleetSheet(const Fleet& fleet);

// pominiete.csv: the files that gave no row, each with why (unreadable,
// read in part, superseded by a newer report of its computer).
std::string SkippedSheet(const Fleet& fleet);

// One text field: control characters (NUL included) become blanks; quoted
// when it holds ";" or a quote (a quote inside doubled); one that Excel
// would take for a formula (it starts with "=", "+", "-", "@") is written
// after an apostrophe so that it is never evaluated; one that Excel would
// turn into a number or a date ("0012", "12-03") is written as the text
// constant ="0012", so that it stays as it is.
std::string SheetField(const std::string& text);
// The same, added to the end of `out`.
void AppendSheetField(std::string& out, std::string_view text);
