#include "summary/fleet.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_map>

#include "report/report_text.h"

namespace {
// The report's time ahead of its file's (the file server's clock), or, with
// no file time, ahead of now; a report behind now is only old.
std::optional<std::int64_t> Skew(const FleetReport& r, std::int64_t now) {
    if (!r.utc) return std::nullopt;
    if (r.fileUtc) return *r.utc - *r.fileUtc;
    return *r.utc > now ? *r.utc - now : 0;
}

bool ClockWrong(const FleetReport& r, std::int64_t now) {
    const auto skew = Skew(r, now);
    return skew && (*skew > MaxClockSkewSeconds || *skew < -MaxClockSkewSeconds);
}

// When the report was written, as far as it can be trusted: the file
// server's time when the listing gave it, the report's own otherwise.
std::optional<std::int64_t> Written(const FleetReport& r) { return r.fileUtc ? r.fileUtc : r.utc; }

// The report to keep of two of one computer: one whose clock can be trusted
// beats one whose clock cannot (a copy dated a year ahead never wins), then
// the newer, a known time beating an unknown one; between equals the file
// name decides, so that a rerun gives the same page.
bool Newer(const FleetReport& a, const FleetReport& b, std::int64_t now) {
    const bool aWrong = ClockWrong(a, now), bWrong = ClockWrong(b, now);
    if (aWrong != bWrong) return !aWrong;
    const auto ta = Written(a), tb = Written(b);
    if (ta != tb) return ta.has_value() && (!tb || *ta > *tb);
    return a.file < b.file;
}

Standing StandingOf(const FleetReport& r, const std::optional<std::int64_t>& age, std::int64_t now, int staleDays) {
    if (!age || *age > static_cast<std::int64_t>(staleDays) * 86400) return Standing::Stale;
    if (ClockWrong(r, now)) return Standing::Clock;
    // A verdict stands even when part of the diagnosis failed: the error is
    // shown beside it.
    if (!r.verdict) return Standing::Failed;
    return *r.verdict == "OK" ? Standing::Ok : Standing::Problem;
}

std::vector<VersionCount> Counted(const std::map<std::string, int>& counts) {
    std::vector<VersionCount> out;
    for (const auto& [version, count] : counts) out.push_back({version, count});
    std::stable_sort(out.begin(), out.end(), [](const VersionCount& a, const VersionCount& b) { return a.count > b.count; });
    return out;
}

void GroupFindings(Fleet& fleet) {
    struct Group {
        FindingGroup finding;
        std::map<std::string, int> texts;
    };
    std::map<std::string, Group> groups;
    for (std::size_t i = 0; i < fleet.workstations.size(); ++i) {
        const FleetWorkstation& w = fleet.workstations[i];
        const bool current = Current(w.standing);
        if (!current && w.standing != Standing::Stale && w.standing != Standing::Clock) continue;
        std::set<std::string> seen;
        for (const ReportedFinding& f : w.report.findings) {
            const FindingKind* kind = f.code.empty() ? nullptr : FindFindingKind(f.code);
            // What is only a fact (all is well, say) is no entry of the ranking;
            // nor is a line of unknown weight in a report whose verdict is OK.
            if (kind && kind->severity == FindingSeverity::Information) continue;
            // A stray copy of the client library beside one program is that
            // workstation's own tidying, shown in its row: not ranked.
            if (kind && kind->code == FindingCode::ClientLibraryOutsideSystemFolder) continue;
            if (!kind && w.report.verdict && *w.report.verdict == "OK") continue;
            const std::string key = f.code.empty() ? "\x01" + f.text : f.code;
            if (!seen.insert(key).second) continue;
            Group& g = groups[key];
            g.finding.code = f.code;
            if (kind) {
                g.finding.title = std::string(kind->title);
                g.finding.severity = kind->severity;
                g.finding.action = std::string(kind->action);
            }
            if (current) {
                g.finding.workstations.push_back(i);
                ++g.texts[f.text];
            } else {
                ++g.finding.staleCount;
            }
        }
    }
    for (auto& [key, g] : groups) {
        if (g.finding.workstations.empty()) {
            // Only stale reports have it: not a problem of now, and not ranked.
            continue;
        }
        if (g.finding.title.empty())
            g.finding.title = std::max_element(g.texts.begin(), g.texts.end(), [](const auto& a, const auto& b) {
                                  return a.second < b.second;
                              })->first;
        fleet.findings.push_back(std::move(g.finding));
    }
    std::stable_sort(fleet.findings.begin(), fleet.findings.end(), [](const FindingGroup& a, const FindingGroup& b) {
        return std::tuple(a.severity, b.workstations.size()) < std::tuple(b.severity, a.workstations.size());
    });
}

bool Troubled(Standing s) { return s == Standing::Problem || s == Standing::Failed || s == Standing::Clock; }
bool Silent(Standing s) { return s == Standing::Stale || s == Standing::Never; }

void Changes(Fleet& fleet, const std::optional<PreviousState>& previous) {
    fleet.firstRun = !previous.has_value();
    if (!previous) return;
    std::set<std::string> now;
    for (FleetWorkstation& w : fleet.workstations) {
        now.insert(w.key);
        const auto it = previous->find(w.key);
        if (it == previous->end()) {
            if (w.standing != Standing::Never) w.change = Change::New;
            continue;
        }
        const Standing was = it->second.standing;
        if (Troubled(w.standing) && !Troubled(was)) w.change = Change::BecameProblem;
        else if (w.standing == Standing::Ok && Troubled(was)) w.change = Change::Fixed;
        else if (Silent(w.standing) && !Silent(was)) w.change = Change::WentSilent;
    }
    for (const auto& [key, was] : *previous)
        if (!now.count(key) && !Silent(was.standing)) fleet.vanished.push_back({was.computer, was.standing});
    std::sort(fleet.vanished.begin(), fleet.vanished.end(),
              [](const VanishedWorkstation& a, const VanishedWorkstation& b) { return NaturalLess(a.computer, b.computer); });
}
}  // namespace

bool Current(Standing standing) {
    return standing == Standing::Problem || standing == Standing::Failed || standing == Standing::Ok;
}

Fleet SummariseFleet(std::vector<ReportReading> readings, const FleetInputs& in) {
    Fleet fleet;
    // Each workstation is decided and ordered through pointers into the
    // readings, and its report moved once, into its place: a report is a
    // few dozen strings, and a fleet thousands of reports.
    struct Entry {
        std::string key;
        FleetReport* report = nullptr;   // none for a name expected but never reported
        const std::string* never = nullptr;
        std::string shownName;           // the name that orders it
        Standing standing = Standing::Ok;
        std::optional<std::int64_t> age, skew;
    };
    std::vector<Entry> entries;
    entries.reserve(readings.size() + in.expected.size());
    std::unordered_map<std::string, std::size_t> byKey;  // folded name -> index in `entries`
    byKey.reserve(readings.size() + in.expected.size());
    for (ReportReading& reading : readings) {
        if (!reading.problem.empty()) fleet.listedFiles.push_back({reading.file, reading.problem, reading.report.has_value()});
        if (!reading.report) {
            ++fleet.unreadFiles;
            continue;
        }
        std::string key = FoldedName(reading.report->computer);
        const auto [it, added] = byKey.emplace(key, entries.size());
        if (added) {
            Entry& e = entries.emplace_back();
            e.key = std::move(key);
            e.report = &*reading.report;
            continue;
        }
        FleetReport*& kept = entries[it->second].report;
        FleetReport* other = &*reading.report;
        if (Newer(*other, *kept, in.nowUtc)) std::swap(kept, other);
        fleet.superseded.push_back({other->file, other->computer, other->time, kept->file});
    }
    for (Entry& e : entries) {
        const FleetReport& report = *e.report;
        if (const auto written = Written(report)) e.age = in.nowUtc - *written;
        e.skew = Skew(report, in.nowUtc);
        e.standing = StandingOf(report, e.age, in.nowUtc, in.staleDays);
        if (!report.computerValid || !report.computerMatchesFile) ++fleet.suspectNames;
    }
    for (const std::string& name : in.expected) {
        std::string key = FoldedName(name);
        if (!byKey.emplace(key, entries.size()).second) continue;
        Entry e;
        e.key = std::move(key);
        e.never = &name;
        e.shownName = VisibleText(name);
        e.standing = Standing::Never;
        entries.push_back(std::move(e));
    }
    const auto name = [](const Entry& e) -> const std::string& { return e.report ? e.report->computer : e.shownName; };
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const Entry &a = entries[x], &b = entries[y];
        if (a.standing != b.standing) return a.standing < b.standing;
        return NaturalLess(name(a), name(b));
    });
    fleet.workstations.reserve(entries.size());
    for (const std::size_t i : order) {
        Entry& e = entries[i];
        FleetWorkstation& w = fleet.workstations.emplace_back();
        w.key = std::move(e.key);
        w.standing = e.standing;
        w.ageSeconds = e.age;
        w.skewSeconds = e.skew;
        if (e.report) {
            w.report = std::move(*e.report);
        } else {
            w.report.computer = std::move(e.shownName);
            w.report.computerValid = ValidComputerName(*e.never);
        }
    }
    std::sort(fleet.superseded.begin(), fleet.superseded.end(),
              [](const SupersededReport& a, const SupersededReport& b) { return a.file < b.file; });
    std::sort(fleet.listedFiles.begin(), fleet.listedFiles.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.file < b.file; });

    std::map<std::string, int> firebird, client;
    for (std::size_t i = 0; i < fleet.workstations.size(); ++i) {
        const FleetWorkstation& w = fleet.workstations[i];
        switch (w.standing) {
        case Standing::Ok: ++fleet.ok; break;
        case Standing::Problem: ++fleet.problem; break;
        case Standing::Failed: ++fleet.failed; break;
        case Standing::Clock: ++fleet.clock; break;
        case Standing::Stale: ++fleet.stale; break;
        case Standing::Never: ++fleet.never; continue;
        }
        ++firebird[w.report.firebird.version];
        ++client[w.report.clientLibrary.version];
        if (w.report.clientLibrary.matchesServer == false)
            fleet.clientMismatches.push_back(
                {w.report.computer, w.report.firebird.version, w.report.clientLibrary.version});
        if (w.report.interbase.installed || w.report.interbase.running) fleet.interbase.push_back(i);
    }
    fleet.firebirdVersions = Counted(firebird);
    fleet.clientVersions = Counted(client);
    GroupFindings(fleet);
    Changes(fleet, in.previous);
    return fleet;
}

PreviousState StateOf(const Fleet& fleet) {
    PreviousState state;
    for (const FleetWorkstation& w : fleet.workstations) state[w.key] = {w.standing, w.report.computer};
    return state;
}

// A file that could not be read may be a workstation with a problem, and a
// folder with no report at all may be the wrong folder: the run does not say
// all is well while anything is unknown.
int FleetExitCode(const Fleet& fleet) {
    const bool allWell = !fleet.workstations.empty() && fleet.ok == static_cast<int>(fleet.workstations.size()) &&
                         fleet.unreadFiles == 0;
    return allWell ? 0 : 2;
}
