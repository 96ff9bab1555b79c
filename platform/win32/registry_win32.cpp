#include "platform/win32/registry_win32.h"

#include <vector>

#include "platform/errors.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
HKEY Hive(RootKey root) { return root == RootKey::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
}  // namespace

std::optional<std::string> Win32Registry::ReadString(RootKey root, const std::string& key,
                                                     const std::string& valueName) {
    unique_hkey opened;
    if (RegOpenKeyExW(Hive(root), Widen(key).c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS)
        return std::nullopt;

    const std::wstring name = Widen(valueName);
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) return std::string();
    if (rc != ERROR_SUCCESS) ThrowSystemError(static_cast<DWORD>(rc));
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw PlatformError("Invalid data type for '" + valueName + "'");

    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    rc = RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &bytes);
    if (rc != ERROR_SUCCESS) ThrowSystemError(static_cast<DWORD>(rc));
    // The stored text ends at its first NUL, whether or not the writer stored one.
    return Narrow(std::wstring(data.data()));
}

bool Win32Registry::KeyExists(RootKey root, const std::string& key) {
    unique_hkey opened;
    return RegOpenKeyExW(Hive(root), Widen(key).c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

void Win32Registry::WriteString(RootKey root, const std::string& key, const std::string& valueName,
                                const std::string& value) {
    unique_hkey opened;
    LONG rc = RegCreateKeyExW(Hive(root), Widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                              nullptr, opened.put(), nullptr);
    if (rc != ERROR_SUCCESS) ThrowSystemError(static_cast<DWORD>(rc));
    const std::wstring data = Widen(value);
    rc = RegSetValueExW(opened.get(), Widen(valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) ThrowSystemError(static_cast<DWORD>(rc));
}

// The byte-oriented query, so that a text value arrives as the single-byte
// text that the buffer size counts.
std::optional<std::vector<std::uint8_t>> Win32Registry::ReadRawValue(RootKey root, const std::string& key,
                                                                     const std::string& valueName,
                                                                     std::size_t bufferSize) {
    unique_hkey opened;
    if (RegOpenKeyExW(Hive(root), Widen(key).c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::uint8_t> data(bufferSize, 0);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return data;
}
