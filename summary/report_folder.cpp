#include "summary/report_folder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "common/paths.h"
#include "platform/errors.h"
#include "summary/report_text.h"

namespace {
bool IsJsonName(const std::string& name) {
    if (name.size() <= 5) return false;
    std::string end = name.substr(name.size() - 5);
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".json";
}

// Another program (an antivirus scan, a copy under way) holds the file.
bool HeldByAnother(const PlatformError& e) { return e.code() == 32 || e.code() == 33; }

struct Listed {
    std::string name;
    std::uint64_t size = 0;
    std::optional<std::int64_t> lastWriteUtc;
};

std::string TooLarge(std::uint64_t size) {
    return "plik jest większy niż 256 KB (" + std::to_string(size) + " bajtów): to nie jest raport";
}

struct Slot {
    ReportReading reading;
    bool busy = false;  // held by another program: to be tried again
};

void ReadOne(Platform& platform, const std::string& prefix, const Listed& file, Slot& slot) {
    const std::string shownName = VisibleText(file.name);
    slot.busy = false;
    try {
        const FileStart start = platform.files.ReadFileStart(prefix + file.name, MaxReportBytes);
        if (start.size > MaxReportBytes) {
            slot.reading = {shownName, std::nullopt, TooLarge(start.size)};
            return;
        }
        slot.reading = ReadFleetReport(shownName, start.bytes);
        if (slot.reading.report) slot.reading.report->fileUtc = file.lastWriteUtc;
    } catch (const PlatformError& e) {
        slot.reading = {shownName, std::nullopt, std::string("nie można odczytać pliku: ") + e.what()};
        slot.busy = HeldByAnother(e);
    } catch (const std::exception& e) {
        slot.reading = {shownName, std::nullopt, std::string("nie można odczytać pliku: ") + e.what()};
    }
}
}  // namespace

std::vector<ReportReading> ReadReportFolder(Platform& platform, const std::string& folder) {
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == '\\' && bare[bare.size() - 2] != ':') bare.pop_back();
    if (bare.empty() || !platform.files.DirectoryExists(bare))
        throw PlatformError("folder \"" + folder + "\" nie istnieje albo jest niedostępny");
    const std::string prefix = WithTrailingBackslash(folder);
    std::vector<Listed> files;
    try {
        // The wildcard also matches short names: each name is checked whole.
        platform.drives.ListEntries(prefix + "*.json", [&](const FolderEntry& entry) {
            if (!entry.directory && IsJsonName(entry.name)) files.push_back({entry.name, entry.size, entry.lastWriteUtc});
            return true;
        });
    } catch (const PlatformError& e) {
        throw PlatformError("nie można wyliczyć plików folderu \"" + folder + "\": " + e.what(), e.code());
    }
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });

    std::vector<Slot> slots(files.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            if (files[i].size > MaxReportBytes) {
                slots[i].reading = {VisibleText(files[i].name), std::nullopt, TooLarge(files[i].size)};
                continue;
            }
            ReadOne(platform, prefix, files[i], slots[i]);
        }
    };
    const unsigned helpers = static_cast<unsigned>(std::min<std::size_t>(ReportsReadAtOnce, files.size()));
    std::vector<std::thread> threads;
    try {
        for (unsigned t = 1; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: the ones there are (and this one) read the rest.
    }
    work();
    for (std::thread& t : threads) t.join();

    // A file held for a moment is read again after a pause, a few times.
    constexpr int Retries = 3;
    constexpr unsigned PauseMs = 250;
    for (std::size_t i = 0; i < files.size(); ++i)
        for (int attempt = 0; attempt < Retries && slots[i].busy; ++attempt) {
            platform.system.Pause(PauseMs);
            ReadOne(platform, prefix, files[i], slots[i]);
        }

    std::vector<ReportReading> readings;
    readings.reserve(slots.size());
    for (Slot& slot : slots) readings.push_back(std::move(slot.reading));
    return readings;
}

std::vector<std::string> ReadExpectedComputers(Platform& platform, const std::string& file) {
    constexpr std::size_t Max = 1024 * 1024;
    const FileStart start = platform.files.ReadFileStart(file, Max);
    if (start.size > Max)
        throw PlatformError("lista stanowisk \"" + file + "\" jest większa niż 1 MB");
    std::string text = start.bytes;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!line.empty() && blank(line.back())) line.pop_back();
        std::size_t first = 0;
        while (first < line.size() && blank(line[first])) ++first;
        line.erase(0, first);
        if (!line.empty()) names.push_back(std::move(line));
        at = end + 1;
    }
    return names;
}
