#pragma once
#include <string>

class Processes {
public:
    virtual ~Processes() = default;
    // Starts a program from a command line whose first item is the program's
    // quoted path, with the caller's environment and current folder, and lets
    // it run on its own (its handles are closed at once). False when the
    // process could not be created.
    virtual bool Launch(const std::string& commandLine) = 0;
};
