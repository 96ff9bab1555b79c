#pragma once
#include <string>

// The program's one trailing-backslash step: a path that already ends in a
// backslash stays as it is; an empty one becomes "\" (the root of the
// current drive). TfrmMain::AddTrailingBackslash alone leaves an empty text
// empty, as its callers expect of it.
inline std::string WithTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + "\\";
}
