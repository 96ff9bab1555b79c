#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace drive {
constexpr unsigned CdRom = 5;  // DRIVE_CDROM
}

struct FolderEntry {
    FolderEntry() = default;
    FolderEntry(std::string entryName, bool isDirectory, std::uint64_t bytes = 0,
                std::optional<std::int64_t> lastWrite = std::nullopt)
        : name(std::move(entryName)), directory(isDirectory), size(bytes), lastWriteUtc(lastWrite) {}
    std::string name;  // as the file system spells it
    bool directory = false;
    // From the listing itself, at no cost of opening the file: its size, and
    // its last write by the clock of the machine that holds the folder (for
    // a share, the file server's), in seconds since 1970-01-01 UTC.
    std::uint64_t size = 0;
    std::optional<std::int64_t> lastWriteUtc;
};

// Drive letters and folder listings, for the search of removable media.
class Drives {
public:
    virtual ~Drives() = default;
    // The system's drive type of a root such as "D:\".
    virtual unsigned DriveType(const std::string& root) = 0;
    // The name of the first entry that matches the path or pattern, whatever
    // its attributes (hidden, system, folder); nullopt when none does.
    virtual std::optional<std::string> FindFirstName(const std::string& pattern) = 0;
    // The entries that match the wildcard and are neither hidden nor system,
    // in the file system's order, until the visitor returns false.
    virtual void VisitEntries(const std::string& wildcard,
                              const std::function<bool(const FolderEntry&)>& visit) = 0;
    // The same entries, for a listing whose end must be known: a wildcard
    // that matches nothing is an empty listing, but any other failure, at
    // the start or part-way (a folder that may be written but not listed, a
    // connection dropped), raises PlatformError with the system's text.
    virtual void ListEntries(const std::string& wildcard,
                             const std::function<bool(const FolderEntry&)>& visit) = 0;
};
