#include "platform/win32/hashing_win32.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "platform/errors.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
void Check(NTSTATUS status, const char* step) {
    if (status < 0) {
        char text[80];
        wsprintfA(text, "%s: 0x%08lX", step, static_cast<unsigned long>(status));
        throw PlatformError(text, static_cast<std::uint32_t>(status));
    }
}
}  // namespace

std::string Win32Hashing::FileSha256(const std::string& path) {
    unique_file file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        throw PlatformError("Nie można otworzyć pliku \"" + path + "\". " + SystemMessage(code), code);
    }
    return Sha256OfHandle(file.get(), path);
}

Sha256Stream::Sha256Stream() {
    Check(BCryptOpenAlgorithmProvider(alg_.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
    Check(BCryptCreateHash(alg_.get(), hash_.put(), nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
}

void Sha256Stream::Add(const void* bytes, unsigned long size) {
    Check(BCryptHashData(hash_.get(), static_cast<PUCHAR>(const_cast<void*>(bytes)), size, 0), "BCryptHashData");
}

std::string Sha256Stream::Finish() {
    UCHAR digest[32];
    Check(BCryptFinishHash(hash_.get(), digest, sizeof digest, 0), "BCryptFinishHash");
    static const char* const hex = "0123456789abcdef";
    std::string text;
    for (UCHAR b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

std::string Sha256OfHandle(HANDLE file, const std::string& path) {
    Sha256Stream hash;
    std::vector<UCHAR> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            const DWORD code = GetLastError();
            throw PlatformError("Błąd odczytu pliku \"" + path + "\". " + SystemMessage(code), code);
        }
        if (read == 0) break;
        hash.Add(buffer.data(), read);
    }
    return hash.Finish();
}
