#pragma once
#include <string>

class Shell {
public:
    virtual ~Shell() = default;
    // Starts the file with the shell's "open" verb and these parameters, on
    // behalf of the program's active window; returns at once. The outcome is
    // not reported: the started program is on its own.
    virtual void Open(const std::string& file, const std::string& parameters) = 0;
};
