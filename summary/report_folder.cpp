#include "summary/report_folder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "common/paths.h"
#include "platform/errors.h"
#include "report/report_text.h"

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

// A file's bytes, or why they could not be read.
struct Fetched {
    std::optional<std::string> bytes;
    std::string problem;
    bool busy = false;
};

void Fetch(Platform& platform, const std::string& prefix, const Listed& file, Fetched& out) {
    try {
        if (file.size > MaxReportBytes) {
            out.problem = TooLarge(file.size);
            return;
        }
        FileStart start = platform.files.ReadFileStart(prefix + file.name, MaxReportBytes);
        if (start.size > MaxReportBytes) out.problem = TooLarge(start.size);
        else out.bytes = std::move(start.bytes);
    } catch (const PlatformError& e) {
        out.problem = std::string("nie można odczytać pliku: ") + e.what();
        out.busy = HeldByAnother(e);
    } catch (const std::exception& e) {
        out.problem = std::string("nie można odczytać pliku: ") + e.what();
    }
}

void Parse(const Listed& file, Fetched& fetched, Slot& slot) {
    const std::string shownName = VisibleText(file.name);
    slot.busy = fetched.busy;
    if (!fetched.bytes) {
        slot.reading = {shownName, std::nullopt, std::move(fetched.problem)};
        return;
    }
    slot.reading = ReadFleetReport(shownName, *fetched.bytes);
    if (slot.reading.report) slot.reading.report->fileUtc = file.lastWriteUtc;
    fetched.bytes.reset();
}

void ReadOne(Platform& platform, const std::string& prefix, const Listed& file, Slot& slot) {
    Fetched fetched;
    Fetch(platform, prefix, file, fetched);
    Parse(file, fetched, slot);
}

// A folder on a disk of this machine is read by as many threads as there
// are processors; one on a share, on a drive mapped to one, or on a drive of
// a type not known, by ReportsReadAtOnce.
unsigned ReadersFor(Platform& platform, const std::string& folder) {
    constexpr unsigned Removable = 2, Fixed = 3, CdRom = 5, RamDisk = 6;  // DRIVE_*
    if (folder.size() < 2 || folder[1] != ':') return ReportsReadAtOnce;  // a UNC path: a share
    try {
        const unsigned type = platform.drives.DriveType(folder.substr(0, 2) + "\\");
        if (type != Removable && type != Fixed && type != CdRom && type != RamDisk) return ReportsReadAtOnce;
        return std::clamp<unsigned>(platform.system.ProcessorCount(), 1, ReportsReadAtOnce);
    } catch (const PlatformError&) {
        return ReportsReadAtOnce;
    }
}

// A few files at once, each read and parsed whole by the thread that took
// it, into the slot of its place in name order: no file's bytes pass from one
// thread to another, nobody waits for a hand-over, and the parsing shares the
// processors as the reading does. What escapes a thread (memory running out)
// stops the others and reaches the caller, as it would from one thread.
void ReadAll(Platform& platform, const std::string& prefix, const std::vector<Listed>& files,
             std::vector<Slot>& slots, unsigned atOnce) {
    std::atomic<std::size_t> next{0};
    std::mutex failedMutex;
    std::exception_ptr failed;
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < files.size();) ReadOne(platform, prefix, files[i], slots[i]);
        } catch (...) {
            next = files.size();
            const std::lock_guard lock(failedMutex);
            if (!failed) failed = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(atOnce);  // no running thread is left unjoined by a failed growth
    try {
        for (unsigned t = 1; t < atOnce; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: the ones there read the rest.
    }
    work();  // the calling thread is one of them
    for (std::thread& t : threads) t.join();
    if (failed) std::rethrow_exception(failed);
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
    const unsigned readers = ReadersFor(platform, bare);
    ReadAll(platform, prefix, files, slots, static_cast<unsigned>(std::min<std::size_t>(readers, files.size())));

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
