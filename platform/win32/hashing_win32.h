#pragma once
#include <windows.h>

#include "platform/hashing.h"
#include "platform/win32/unique_handle.h"

class Win32Hashing final : public Hashing {
public:
    std::string FileSha256(const std::string& path) override;
    std::unique_ptr<HeldFile> Hold(const std::string& path) override;
};

// The SHA-256 of what is left to read from an open file, in lower-case
// hexadecimal; `path` only names the file in an error.
std::string Sha256OfHandle(HANDLE file, const std::string& path);

// A SHA-256 fed piece by piece, for bytes hashed on their way elsewhere.
class Sha256Stream {
public:
    Sha256Stream();
    void Add(const void* bytes, unsigned long size);
    // The digest in lower-case hexadecimal; the stream serves nothing after.
    std::string Finish();

private:
    unique_bcrypt_algorithm alg_;
    unique_bcrypt_hash hash_;
};
