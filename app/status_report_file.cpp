// The report of -STATUS on its way to a folder or a file: where it goes and
// how it gets there whole.
#include "app/status_report_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <vector>

#include "app/status_report.h"
#include "platform/errors.h"

namespace {
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool EndsWithJson(const std::string& path) {
    return path.size() >= 5 && EqualsIgnoringCase(path.substr(path.size() - 5), ".json");
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A run of this computer killed between the write and the rename left its
// temporary file, or somebody planted a link under such a name: both go
// before the new one is made (a run still writing holds its own open).
void RemoveLeftTemporaries(Platform& platform, const std::string& target) {
    std::vector<std::string> left;
    try {
        // The wildcard also matches short names: each name is checked whole.
        const std::string start = target.substr(FolderOf(target).size()) + ".";
        const auto ours = [&](const std::string& name) {
            return name.size() > start.size() + 4 && EqualsIgnoringCase(name.substr(0, start.size()), start) &&
                   EqualsIgnoringCase(name.substr(name.size() - 4), ".tmp");
        };
        platform.drives.VisitEntries(target + ".*.tmp", [&](const FolderEntry& entry) {
            if (!entry.directory && ours(entry.name)) left.push_back(FolderOf(target) + entry.name);
            return true;
        });
        for (const std::string& file : left) platform.files.RemoveFile(file);
    } catch (const std::exception&) {
        // What cannot be listed or removed now is tried again by the next run.
    }
}

// A program reading the old report holds it open for a moment: the rename
// waits for it, within a bound, rather than failing the report.
void RenameOverRetrying(Platform& platform, const std::string& from, const std::string& to) {
    constexpr unsigned StepMs = 100;
    constexpr std::uint64_t BoundMs = 2000;
    const std::uint64_t start = platform.system.MonotonicMilliseconds();
    for (;;) {
        try {
            platform.files.RenameOver(from, to);
            return;
        } catch (const PlatformError&) {
            if (platform.system.MonotonicMilliseconds() - start >= BoundMs) throw;
        }
        platform.system.Pause(StepMs);
    }
}

}  // namespace

// A share that is not up yet at boot must not turn the folder's name into a
// file that every workstation then overwrites: a folder that cannot be
// reached is an error, and nothing is written anywhere else.
std::string StatusReportFile(Platform& platform, const std::string& path, const std::string& computer) {
    if (EndsWithJson(path)) return path;
    // A report named by nobody's computer would be every such computer's,
    // each overwriting the last.
    if (computer.empty())
        throw PlatformError("nazwa komputera jest nieznana, a od niej pochodzi nazwa raportu w folderze \"" + path +
                            "\"; raportu nie zapisano");
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    if (!platform.files.DirectoryExists(folder))
        throw PlatformError("folder \"" + path + "\" nie istnieje albo jest niedostępny");
    return StatusReportTarget(path, computer);
}

// Written beside its final name, as a new file that a link planted under its
// name cannot redirect, flushed, and renamed over the old report, so a
// program reading the share never sees half a report.
void WriteStatusReport(Platform& platform, const std::string& target, const std::string& json) {
    const std::string temporary = target + "." + std::to_string(platform.session.ProcessId()) + ".tmp";
    RemoveLeftTemporaries(platform, target);
    try {
        platform.files.CreateNewFile(temporary, std::vector<std::uint8_t>(json.begin(), json.end()));
        RenameOverRetrying(platform, temporary, target);
    } catch (...) {
        try {
            platform.files.RemoveFile(temporary);
        } catch (...) {
        }
        throw;
    }
}

