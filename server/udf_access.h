#pragma once
#include <string>
#include <vector>

// Which folders a 3.0+ server loads UDF libraries from: the UdfAccess line of
// its firebird.conf, or the generation's default when the line is commented
// out or missing ("Restrict UDF" up to 3.0, "None" from 4.0 on).
struct UdfAccess {
    enum class Kind { None, Full, Restrict };
    Kind kind = Kind::None;
    std::vector<std::string> trees;  // Restrict: folders, relative ones to the server's root
    std::string value;               // as it stands, or the default's text
    bool fromDefault = false;
};

// `confText` is firebird.conf's text (empty when there is none); the last
// active line of the key counts, as the server reads it; keys and the three
// words compare without regard to letter case.
UdfAccess ReadUdfAccess(const std::string& confText, int majorVersion);

// Whether the server loads libraries from `udfFolder`: every folder with Full,
// one inside a listed tree with Restrict. `root` ends in a backslash.
bool UdfFolderAllowed(const UdfAccess& access, const std::string& root, const std::string& udfFolder);
