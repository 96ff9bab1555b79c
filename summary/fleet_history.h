#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/fleet.h"

// What the summary keeps between its runs, in the output folder.

// The state file: each workstation's standing at the end of the run, for
// the next run's "what changed". Its own format with a version on its first
// line; ParseState gives nothing for a file of another version or a damaged
// one, which the run then takes for its first.
inline constexpr const char* StateFileName = "podsumowanie.stan";
std::string StateText(const PreviousState& state);
std::optional<PreviousState> ParseState(const std::string& text);

// historia.csv: one row per run with its counts, a sheet like the others.
struct HistoryRow {
    std::int64_t utc = 0;
    int ok = 0, problem = 0, failed = 0, stale = 0, clock = 0, never = 0;
};
inline constexpr const char* HistoryFileName = "historia.csv";
// The rows kept: older ones fall off as new ones come.
inline constexpr std::size_t MaxHistoryRows = 1000;
// Rows that do not parse are left out.
std::vector<HistoryRow> ParseHistory(const std::string& text);
std::string HistoryText(const std::vector<HistoryRow>& rows);
HistoryRow HistoryRowOf(const Fleet& fleet, std::int64_t nowUtc);

// The last `count` rows as an SVG line chart (no script): OK, with a
// problem (problems, failed diagnoses, wrong clocks) and silent (stale and
// never reported) against the run.
inline constexpr std::size_t ChartRuns = 90;
std::string HistoryChart(const std::vector<HistoryRow>& rows);
