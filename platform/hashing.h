#pragma once
#include <memory>
#include <string>

#include "platform/program_waits.h"

// A file held open so that, while this object lives, no other process can
// write it, delete it or rename it: what it hashes and what it starts are the
// same bytes.
class HeldFile {
public:
    virtual ~HeldFile() = default;
    // The SHA-256 of the file's bytes, read through the held handle, in
    // lower-case hexadecimal; PlatformError when they cannot be read.
    virtual std::string Sha256() = 0;
    // Gives the held file a new name in the same folder, replacing a file of
    // that name; PlatformError when refused.
    virtual void RenameTo(const std::string& path) = 0;
    // Starts the held file as a program with these parameters, with the
    // folder it lies in as the program's current folder, and returns once
    // its process exists; PlatformError with the system's text when it
    // cannot be started, or when the file is no longer the one held and read.
    // From the start the file is held only for reading, shared for reading,
    // so that the program can open its own file as installers do; it stays
    // held so until that program ends, even once this object and the
    // returned one are gone (an owner in the background lets it go), so it
    // cannot be replaced while it runs. The program and whatever it starts
    // can be ended together through the returned object. Once started, the
    // held file serves no other call.
    virtual std::unique_ptr<RunningProgram> Start(const std::string& parameters) = 0;
};

class Hashing {
public:
    virtual ~Hashing() = default;
    // The SHA-256 of the file's bytes in lower-case hexadecimal; PlatformError
    // when the file cannot be read.
    virtual std::string FileSha256(const std::string& path) = 0;
    // Opens an existing file, never through a link (a symbolic link, a
    // junction or any other reparse point is refused), and holds it with
    // sharing that lets others only read it; PlatformError when it cannot
    // be opened, is a link or is held open for writing by someone else.
    virtual std::unique_ptr<HeldFile> Hold(const std::string& path) = 0;
};
