#include "platform/win32/resources_win32.h"

#include <windows.h>

#include "platform/win32/system_error.h"
#include "platform/win32/text.h"

std::vector<std::uint8_t> Win32ProgramResources::RawData(const std::string& name) {
    HRSRC found = FindResourceW(nullptr, Widen(name).c_str(), RT_RCDATA);
    if (found == nullptr) ThrowLastError();
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr) ThrowLastError();
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(nullptr, found);
    if (bytes == nullptr && size > 0) ThrowLastError();
    return std::vector<std::uint8_t>(bytes, bytes + size);
}
