#include "server/udf_access.h"

#include <algorithm>
#include <cctype>

#include "common/letter_case.h"
#include "server/firebird_conf.h"

namespace {
std::string Trimmed(const std::string& s) {
    const auto blank = [](unsigned char c) { return c <= 32; };
    const auto first = std::find_if_not(s.begin(), s.end(), blank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// A folder's spelling for comparing: lower case, backslashes, none at the end.
std::string Folded(std::string path) {
    path = AsciiLowered(path);
    std::replace(path.begin(), path.end(), '/', '\\');
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

bool IsAbsolute(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

UdfAccess Parsed(const std::string& value, bool fromDefault) {
    UdfAccess access;
    access.value = value;
    access.fromDefault = fromDefault;
    const std::string lower = AsciiLowered(value);
    if (lower == "full") {
        access.kind = UdfAccess::Kind::Full;
    } else if (lower.rfind("restrict", 0) == 0 && (lower.size() == 8 || std::isspace(static_cast<unsigned char>(lower[8])))) {
        access.kind = UdfAccess::Kind::Restrict;
        const std::string list = value.substr(8);
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            const std::string tree = Trimmed(list.substr(start, end - start));
            if (!tree.empty()) access.trees.push_back(tree);
            start = end + 1;
        }
    }
    // "None" and anything the server would not understand load nothing.
    return access;
}
}  // namespace

// Read as every other key of the file is, so the UDF folder and the 2.5
// clients' settings never disagree on which line the server takes.
UdfAccess ReadUdfAccess(const std::string& confText, int majorVersion) {
    if (const auto value = fbconf::ActiveValue(confText, "UdfAccess")) return Parsed(*value, false);
    return Parsed(majorVersion >= 4 ? "None" : "Restrict UDF", true);
}

bool UdfFolderAllowed(const UdfAccess& access, const std::string& root, const std::string& udfFolder) {
    if (access.kind == UdfAccess::Kind::Full) return true;
    if (access.kind != UdfAccess::Kind::Restrict) return false;
    const std::string folder = Folded(udfFolder);
    return std::any_of(access.trees.begin(), access.trees.end(), [&](const std::string& tree) {
        const std::string t = Folded(IsAbsolute(tree) ? tree : root + tree);
        return !t.empty() && (folder == t || folder.rfind(t + "\\", 0) == 0);
    });
}
