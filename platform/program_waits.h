#pragma once
#include <cstdint>
#include <string>

struct ProgramExit {
    bool finished = false;      // false: still running when the bound ran out
    std::uint32_t exitCode = 0;  // valid when finished
};

// A program that was started, for as long as its starter needs it.
class RunningProgram {
public:
    virtual ~RunningProgram() = default;
    // Waits for its end, at most `timeoutMs`; a program still running then
    // keeps running. PlatformError when its state cannot be read.
    virtual ProgramExit Wait(std::uint32_t timeoutMs) = 0;
    // Ends it together with every program it started that still runs, and
    // returns once it has ended; PlatformError when the system refuses.
    virtual void EndTree() = 0;
};

// Starting a program and waiting for it, for the ways of running in which
// nobody watches the screen.
class ProgramWaits {
public:
    virtual ~ProgramWaits() = default;
    // Starts the file with these parameters (as the shell's "open" would, the
    // caller's environment and current folder) and waits for its end, at most
    // `timeoutMs`; a program still running then keeps running. PlatformError
    // with the system's text when it cannot be started.
    virtual ProgramExit StartAndWait(const std::string& file, const std::string& parameters,
                                     std::uint32_t timeoutMs) = 0;
};
