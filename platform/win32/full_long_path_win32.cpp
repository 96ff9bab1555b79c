// One folder, however it is written: the path the file system resolves it to.
#include <windows.h>

#include "platform/win32/files_win32.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
std::wstring FullPathName(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (n == 0 || n >= needed) return std::wstring();
    full.resize(n);
    return full;
}

// The length of "X:\" or "\\server\share\"; 0 for any other form.
std::size_t RootLength(const std::wstring& full) {
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return 3;
    if (!full.starts_with(L"\\\\")) return 0;
    const std::size_t server = full.find(L'\\', 2);
    if (server == std::wstring::npos) return 0;
    const std::size_t share = full.find(L'\\', server + 1);
    return share == std::wstring::npos ? full.size() : share + 1;
}
}  // namespace

// The full path resolves separators, "." and "..", and the blanks and dots
// that end the last name; the search gives each existing folder its stored
// name, which also undoes a short name and any difference of letter case.
std::string Win32FileSystem::FullLongPath(const std::string& path) {
    const std::wstring full = FullPathName(Widen(path));
    const std::size_t root = RootLength(full);
    if (root == 0) return full.empty() ? path : Narrow(full);
    std::wstring out = full.substr(0, root);
    if (root == 3 && out[0] >= L'a' && out[0] <= L'z') out[0] = static_cast<wchar_t>(out[0] - L'a' + L'A');
    bool exists = true;
    for (std::size_t start = root; start < full.size();) {
        const std::size_t end = std::min(full.find(L'\\', start), full.size());
        const std::wstring name = full.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (out.back() != L'\\') out += L'\\';
        WIN32_FIND_DATAW found{};
        if (exists && name.find_first_of(L"*?") != std::wstring::npos) exists = false;  // a pattern, not a name
        if (exists) {
            const unique_find search(FindFirstFileW((out + name).c_str(), &found));
            exists = static_cast<bool>(search);
        }
        out += exists ? std::wstring(found.cFileName) : name;
    }
    if (out.size() > root && out.back() == L'\\') out.pop_back();
    return Narrow(out);
}
