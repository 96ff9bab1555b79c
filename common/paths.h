#pragma once
#include <string>

// The program's one trailing-backslash step: a path that already ends in a
// backslash stays as it is; an empty one becomes "\" (the root of the
// current drive).
inline std::string WithTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + "\\";
}

// The same for a folder that may be unknown: an empty text stays empty, so
// nothing is looked for in the root of the current drive.
inline std::string AddTrailingBackslash(const std::string& path) {
    return path.empty() ? path : WithTrailingBackslash(path);
}
