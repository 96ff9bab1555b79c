#include "summary/fleet_output.h"

#include <cstdio>
#include <exception>
#include <random>

#include "common/paths.h"
#include "platform/errors.h"

namespace {
// This computer's name as a part of a file name: letters, digits, "-", "_".
std::string NamePart(const std::string& computer) {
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

bool StartsWithIgnoringCase(const std::string& text, const std::string& start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        char a = text[i], b = start[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A run of this computer killed between the write and the rename left its
// temporary file: it goes once it is clearly no run's any more.
void RemoveOwnLeftovers(Platform& platform, const std::string& prefix, const std::string& computer, std::int64_t now) {
    constexpr std::int64_t OldSeconds = 3600;
    std::vector<std::string> left;
    try {
        platform.drives.ListEntries(prefix + "*.tmp", [&](const FolderEntry& entry) {
            const std::size_t dot = entry.name.find('.');
            const bool tmp = entry.name.size() > 4 && StartsWithIgnoringCase(entry.name.substr(entry.name.size() - 4), ".tmp");
            if (entry.directory || dot == std::string::npos || !tmp) return true;
            const std::size_t second = entry.name.find('.', dot + 1);
            if (second == std::string::npos) return true;
            const std::string owner = entry.name.substr(second + 1);
            if (StartsWithIgnoringCase(owner, computer + "-") && entry.lastWriteUtc && now - *entry.lastWriteUtc > OldSeconds)
                left.push_back(prefix + entry.name);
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

std::vector<OutputFailure> WriteOutputFiles(Platform& platform, const std::string& folder,
                                            const std::vector<OutputFile>& files, std::int64_t nowUtc) {
    const std::string prefix = WithTrailingBackslash(folder);
    std::string computer;
    try {
        computer = NamePart(platform.session.ComputerName());
    } catch (const std::exception&) {
        computer = "PC";
    }
    RemoveOwnLeftovers(platform, prefix, computer, nowUtc);
    std::vector<OutputFailure> failures;
    for (const OutputFile& file : files) {
        const std::string target = prefix + file.name;
        const std::string temporary = target + "." + computer + "-" + RandomPart(platform) + ".tmp";
        try {
            platform.files.CreateNewFile(temporary, std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end()));
            RenameOverRetrying(platform, temporary, target);
        } catch (const std::exception& e) {
            try {
                platform.files.RemoveFile(temporary);
            } catch (...) {
            }
            failures.push_back({file.name, e.what()});
        }
    }
    return failures;
}

std::optional<std::string> ReadKeptFile(Platform& platform, const std::string& path, std::size_t maxBytes) {
    try {
        if (!platform.files.FileExists(path)) return std::nullopt;
        FileStart start = platform.files.ReadFileStart(path, maxBytes);
        if (start.size > maxBytes) return std::nullopt;
        return std::move(start.bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
