#pragma once
#include <memory>
#include <string>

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
    // Starts the held file as a program with these parameters and returns
    // once its process exists. The outcome is not reported: the started
    // program is on its own.
    virtual void Start(const std::string& parameters) = 0;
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
