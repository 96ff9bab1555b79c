#include "platform/win32/system_error.h"

#include <cstdio>
#include <memory>

#include "platform/errors.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreeDeleter> held(buffer);
    if (n == 0 || buffer == nullptr) {
        char fallback[48];
        std::snprintf(fallback, sizeof fallback, "System error %lu", static_cast<unsigned long>(code));
        return fallback;
    }
    std::string text = Narrow(std::wstring_view(buffer, n));
    // The system ends its texts with a line break, which a message box would show as an empty line.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    return text;
}

void ThrowSystemError(DWORD code) { throw PlatformError(SystemMessage(code), code); }

void ThrowPathError(const std::string& what, const std::string& path, DWORD code) {
    throw PlatformError(what + " \"" + path + "\". " + SystemMessage(code), code);
}
