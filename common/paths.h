#pragma once
#include <string>

// The plain trailing-delimiter step: unlike AddTrailingBackslash, an empty
// text becomes "\".
inline std::string WithTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + "\\";
}
