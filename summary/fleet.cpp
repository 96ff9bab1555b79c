#include "summary/fleet.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {
std::string Folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The newer time wins; a known time beats an unknown one; between equals the
// file name decides, so that a rerun gives the same page.
bool Newer(const FleetReport& a, const FleetReport& b) {
    if (a.utc != b.utc) return a.utc.has_value() && (!b.utc || *a.utc > *b.utc);
    return a.file < b.file;
}

Standing StandingOf(const FleetReport& r, const std::optional<std::int64_t>& age, int staleDays) {
    if (!age || *age > static_cast<std::int64_t>(staleDays) * 86400) return Standing::Stale;
    if (!r.verdict || r.error) return Standing::Failed;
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
    for (const FleetWorkstation& w : fleet.workstations) {
        // The line that says all is well is a finding of every OK workstation.
        if (w.report.verdict && *w.report.verdict == "OK") continue;
        std::set<std::string> seen;
        for (const ReportedFinding& f : w.report.findings) {
            const std::string key = f.code.empty() ? "\x01" + f.text : f.code;
            if (!seen.insert(key).second) continue;
            Group& g = groups[key];
            g.finding.code = f.code;
            g.finding.computers.push_back(w.report.computer);
            ++g.texts[f.text];
        }
    }
    for (auto& [key, g] : groups) {
        g.finding.text = std::max_element(g.texts.begin(), g.texts.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                         })->first;
        fleet.findings.push_back(std::move(g.finding));
    }
    std::stable_sort(fleet.findings.begin(), fleet.findings.end(), [](const FindingGroup& a, const FindingGroup& b) {
        return a.computers.size() > b.computers.size();
    });
}
}  // namespace

Fleet SummariseFleet(std::vector<ReportReading> readings, std::int64_t nowUtc, int staleDays) {
    Fleet fleet;
    std::map<std::string, FleetReport> latest;  // by the folded computer name
    for (ReportReading& reading : readings) {
        if (!reading.problem.empty()) fleet.listedFiles.push_back({reading.file, reading.problem, reading.report.has_value()});
        if (!reading.report) {
            ++fleet.unreadFiles;
            continue;
        }
        const std::string key = Folded(reading.report->computer);
        const auto it = latest.find(key);
        if (it == latest.end()) {
            latest.emplace(key, std::move(*reading.report));
            continue;
        }
        FleetReport& kept = it->second;
        FleetReport& other = *reading.report;
        if (Newer(other, kept)) std::swap(kept, other);
        fleet.superseded.push_back({other.file, other.computer, other.time, kept.file});
    }
    for (auto& [key, report] : latest) {
        FleetWorkstation w;
        if (report.utc) w.ageSeconds = nowUtc - *report.utc;
        w.standing = StandingOf(report, w.ageSeconds, staleDays);
        w.report = std::move(report);
        fleet.workstations.push_back(std::move(w));
    }
    std::stable_sort(fleet.workstations.begin(), fleet.workstations.end(),
                     [](const FleetWorkstation& a, const FleetWorkstation& b) {
                         return std::tuple(a.standing, Folded(a.report.computer)) <
                                std::tuple(b.standing, Folded(b.report.computer));
                     });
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
        case Standing::Stale: ++fleet.stale; break;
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
    return fleet;
}

// A file that could not be read may be a workstation with a problem, and a
// folder with no report at all may be the wrong folder, or one that cannot
// be listed: the run does not say all is well while anything is unknown.
int FleetExitCode(const Fleet& fleet) {
    const bool allWell = !fleet.workstations.empty() && fleet.problem == 0 && fleet.failed == 0 &&
                         fleet.stale == 0 && fleet.unreadFiles == 0;
    return allWell ? 0 : 2;
}
