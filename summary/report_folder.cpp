#include "summary/report_folder.h"

#include <algorithm>
#include <exception>

#include "common/paths.h"
#include "platform/errors.h"

namespace {
bool IsJsonName(const std::string& name) {
    if (name.size() <= 5) return false;
    std::string end = name.substr(name.size() - 5);
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".json";
}
}  // namespace

std::vector<ReportReading> ReadReportFolder(Platform& platform, const std::string& folder) {
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == '\\' && bare[bare.size() - 2] != ':') bare.pop_back();
    if (bare.empty() || !platform.files.DirectoryExists(bare))
        throw PlatformError("folder \"" + folder + "\" nie istnieje albo jest niedostępny");
    const std::string prefix = WithTrailingBackslash(folder);
    std::vector<std::string> names;
    // The wildcard also matches short names: each name is checked whole.
    platform.drives.VisitEntries(prefix + "*.json", [&](const FolderEntry& entry) {
        if (!entry.directory && IsJsonName(entry.name)) names.push_back(entry.name);
        return true;
    });
    std::sort(names.begin(), names.end());
    std::vector<ReportReading> readings;
    readings.reserve(names.size());
    for (const std::string& name : names) {
        FileStart start;
        try {
            start = platform.files.ReadFileStart(prefix + name, MaxReportBytes);
        } catch (const std::exception& e) {
            readings.push_back({name, std::nullopt, std::string("nie można odczytać pliku: ") + e.what()});
            continue;
        }
        if (start.size > MaxReportBytes) {
            readings.push_back({name, std::nullopt,
                                "plik jest większy niż 1 MB (" + std::to_string(start.size) + " bajtów): to nie jest raport"});
            continue;
        }
        readings.push_back(ReadFleetReport(name, start.bytes));
    }
    return readings;
}
