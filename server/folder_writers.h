#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

// Services of a server run as SYSTEM from its folder, and its client library
// is copied from there into the system folder: whoever may change those files
// or that folder may run code as SYSTEM. Only the administrators, SYSTEM,
// TrustedInstaller and the account the program runs as (itself an
// administrator) are trusted with them.

// An account beyond those that may change one of the paths.
struct UntrustedWriter {
    std::string path;     // the file or folder it may change
    std::string account;  // its name, or why the path's security could not be read
    bool operator==(const UntrustedWriter&) const = default;
};

// The first of `paths` (in their order; those missing are skipped) that an
// untrusted account may change. A path whose security cannot be read counts
// as one. Nothing when every path is safe.
std::optional<UntrustedWriter> FirstUntrustedWriter(FileReader& files, const std::vector<std::string>& paths);

// What a server's services or its client library are taken from: the
// folder, its Bin, and each of `files` in that Bin.
std::vector<std::string> ServerFolderPaths(const std::string& folder, const std::vector<std::string>& files);

// The same for programs given by their whole paths, wherever the server's
// layout keeps them: the folder, each folder holding one of them, then they.
std::vector<std::string> ServerProgramPaths(const std::string& folder, const std::vector<std::string>& programs);

// The finding that names the folder: why nothing is made or copied from it.
std::string UntrustedFolderText(const std::string& folder, const UntrustedWriter& writer);
