#pragma once
#include <string>

enum class LibraryLoadOutcome {
    Loaded,  // loaded and released again
    Failed,  // the loader refused it (missing file, missing dependency, bad image)
    Raised,  // an exception surfaced from the library's start-up
};

class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    // Loads the library by its name, keeping the caller's floating-point
    // control word whatever the library's start-up does to it, and frees it
    // again at once.
    virtual LibraryLoadOutcome TryLoad(const std::string& name) = 0;
};
