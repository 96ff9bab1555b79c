#include "platform/win32/library_search_order.h"

#include <windows.h>

#include <algorithm>

namespace {
// A folder a system call writes into a MAX_PATH buffer; empty when it fails.
template <typename Query>
std::wstring FolderFrom(Query query) {
    wchar_t path[MAX_PATH];
    const auto length = static_cast<std::size_t>(query(path, MAX_PATH));
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring ProgramFolder() {
    const std::wstring full =
        FolderFrom([](LPWSTR path, DWORD size) { return GetModuleFileNameW(nullptr, path, size); });
    const std::size_t slash = full.find_last_of(L'\\');
    return slash == std::wstring::npos ? L"" : full.substr(0, slash);
}

std::vector<std::wstring> PathFolders() {
    std::vector<std::wstring> folders;
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(length, L'\0');
    if (length == 0 || GetEnvironmentVariableW(L"PATH", path.data(), length) != length - 1) return folders;
    path.resize(length - 1);
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}
}  // namespace

std::wstring SystemFolder() { return FolderFrom(GetSystemDirectoryW); }

bool IsBareName(const std::wstring& name) { return name.find_first_of(L"\\/:") == std::wstring::npos; }

std::vector<std::wstring> UsualLibrarySearchOrder(const std::wstring& name) {
    if (!IsBareName(name)) return {name};
    std::vector<std::wstring> folders{ProgramFolder(), SystemFolder()};
    const std::wstring windows = FolderFrom(GetWindowsDirectoryW);
    if (!windows.empty()) folders.insert(folders.end(), {windows + L"\\System", windows});
    folders.push_back(FolderFrom([](LPWSTR path, DWORD size) { return GetCurrentDirectoryW(size, path); }));
    for (std::wstring& folder : PathFolders()) folders.push_back(std::move(folder));
    std::vector<std::wstring> candidates;
    for (std::wstring folder : folders) {
        if (folder.empty()) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        candidates.push_back(folder + name);
    }
    return candidates;
}
