#pragma once
#include <windows.h>

#include "platform/hashing.h"

class Win32Hashing final : public Hashing {
public:
    std::string FileSha256(const std::string& path) override;
    std::unique_ptr<HeldFile> Hold(const std::string& path) override;
};

// The SHA-256 of what is left to read from an open file, in lower-case
// hexadecimal; `path` only names the file in an error.
std::string Sha256OfHandle(HANDLE file, const std::string& path);
