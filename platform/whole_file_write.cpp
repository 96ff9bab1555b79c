#include "platform/whole_file_write.h"

#include <cstdio>
#include <exception>
#include <random>
#include <vector>

#include "common/letter_case.h"
#include "platform/errors.h"

namespace {
// This computer's name as a part of a file name: letters, digits, "-", "_".
std::string NamePart(Platform& platform) {
    std::string computer;
    try {
        computer = platform.session.ComputerName();
    } catch (const std::exception&) {
        // Unknown: the random part alone keeps the name apart.
    }
    std::string part;
    for (const char c : computer) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (part.size() < 15) part += plain ? c : '_';
    }
    return part.empty() ? "PC" : part;
}

std::string RandomPart(Platform& platform) {
    std::uint64_t bits = 0;
    try {
        std::random_device device;
        bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No source of chance: the process and the time still differ between runs.
    }
    bits ^= (static_cast<std::uint64_t>(platform.session.ProcessId()) << 20) ^ platform.system.MonotonicMilliseconds();
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A run killed between the write and the rename left its temporary file: it
// goes once it is clearly no run's any more, and only when this computer made
// it (or an older version, which named it by process id alone).
void RemoveOwnLeftovers(Platform& platform, const std::string& target, const std::string& computer, std::int64_t now) {
    constexpr std::int64_t OldSeconds = 3600;
    const std::string folder = FolderOf(target);
    const std::string start = target.substr(folder.size()) + ".";
    std::vector<std::string> left;
    try {
        // The wildcard also matches short names: each name is checked whole.
        platform.drives.ListEntries(target + ".*.tmp", [&](const FolderEntry& entry) {
            const std::string& name = entry.name;
            if (entry.directory || name.size() <= start.size() + 4 || !StartsWithIgnoringAsciiCase(name, start) ||
                !StartsWithIgnoringAsciiCase(name.substr(name.size() - 4), ".tmp"))
                return true;
            const std::string owner = name.substr(start.size(), name.size() - start.size() - 4);
            const bool ours = StartsWithIgnoringAsciiCase(owner, computer + "-") || AllDigits(owner);
            if (ours && entry.lastWriteUtc && now - *entry.lastWriteUtc > OldSeconds) left.push_back(folder + name);
            return true;
        });
        for (const std::string& file : left) platform.files.RemoveFile(file);
    } catch (const std::exception&) {
        // What cannot be listed or removed now is tried again by the next run.
    }
}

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

void WriteWholeFile(Platform& platform, const std::string& target, const std::string& bytes, std::int64_t nowUtc) {
    const std::string computer = NamePart(platform);
    RemoveOwnLeftovers(platform, target, computer, nowUtc);
    const std::string temporary = target + "." + computer + "-" + RandomPart(platform) + ".tmp";
    try {
        platform.files.CreateNewFile(temporary, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        RenameOverRetrying(platform, temporary, target);
    } catch (...) {
        try {
            platform.files.RemoveFile(temporary);
        } catch (...) {
        }
        throw;
    }
}
