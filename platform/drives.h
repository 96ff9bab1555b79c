#pragma once
#include <functional>
#include <optional>
#include <string>

namespace drive {
constexpr unsigned CdRom = 5;  // DRIVE_CDROM
}

struct FolderEntry {
    std::string name;  // as the file system spells it
    bool directory = false;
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
};
