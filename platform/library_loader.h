#pragma once
#include <optional>
#include <string>

enum class LibraryLoadOutcome {
    Loaded,  // loaded and released again
    Failed,  // the loader refused it (missing file, missing dependency, bad image)
    Raised,  // an exception surfaced from the library's start-up
};

class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    // Loads the library of this bare name from the system folder only (a
    // copy in the current folder or on PATH is never taken), keeping the
    // caller's floating-point control word whatever the library's start-up
    // does to it, and frees it again at once.
    virtual LibraryLoadOutcome TryLoadFromSystemFolder(const std::string& name) = 0;
    // Where the loader's usual order (the program's folder, the system
    // folders, the Windows folder, the current folder, PATH) would find a
    // library of this bare name first, when that is not the system folder;
    // nullopt when it would be the system folder's or none at all.
    virtual std::optional<std::string> FoundFirstOutsideSystemFolder(const std::string& name) = 0;
};
