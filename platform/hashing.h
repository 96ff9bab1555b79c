#pragma once
#include <string>

class Hashing {
public:
    virtual ~Hashing() = default;
    // The SHA-256 of the file's bytes in lower-case hexadecimal; PlatformError
    // when the file cannot be read.
    virtual std::string FileSha256(const std::string& path) = 0;
};
