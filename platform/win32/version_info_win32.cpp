#include "platform/win32/version_info_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win32/text.h"

namespace {
class Win32VersionResource final : public VersionResource {
public:
    explicit Win32VersionResource(std::vector<BYTE> data) : data_(std::move(data)) {}

    std::vector<VersionTranslation> Translations() const override {
        void* p = nullptr;
        UINT len = 0;
        std::vector<VersionTranslation> out;
        if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &p, &len) || p == nullptr)
            return out;
        const auto* words = static_cast<const WORD*>(p);
        for (UINT i = 0; i + 1 < len / sizeof(WORD); i += 2) out.push_back({words[i], words[i + 1]});
        return out;
    }

    std::optional<std::string> QueryString(const std::string& subBlock) const override {
        void* p = nullptr;
        UINT len = 0;
        if (!VerQueryValueW(data_.data(), Widen(subBlock).c_str(), &p, &len) || p == nullptr)
            return std::nullopt;
        return Narrow(std::wstring(static_cast<const wchar_t*>(p)));
    }

private:
    std::vector<BYTE> data_;
};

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

// Where a name leads: a path as it is; a bare name through the folders the
// loader searches for a library, in its order.
std::vector<std::wstring> Candidates(const std::wstring& name) {
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return {name};
    std::vector<std::wstring> folders{ProgramFolder(), FolderFrom(GetSystemDirectoryW)};
    const std::wstring windows = FolderFrom(GetWindowsDirectoryW);
    if (!windows.empty()) folders.insert(folders.end(), {windows + L"\\System", windows});
    folders.push_back(FolderFrom([](LPWSTR path, DWORD size) { return GetCurrentDirectoryW(size, path); }));
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(length, L'\0');
    if (length > 0 && GetEnvironmentVariableW(L"PATH", path.data(), length) == length - 1) {
        path.resize(length - 1);
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t end = std::min(path.find(L';', start), path.size());
            folders.push_back(path.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<std::wstring> candidates;
    for (std::wstring folder : folders) {
        if (folder.empty()) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        candidates.push_back(folder + name);
    }
    return candidates;
}

std::uint64_t Joined(DWORD high, DWORD low) { return std::uint64_t{high} << 32 | low; }
}  // namespace

std::optional<FileStamp> Win32VersionInfoReader::Stamp(const std::string& fileName) {
    for (const std::wstring& candidate : Candidates(Widen(fileName))) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(candidate.c_str(), GetFileExInfoStandard, &data)) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        return FileStamp{Narrow(candidate), Joined(data.nFileSizeHigh, data.nFileSizeLow),
                         Joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
    }
    return std::nullopt;
}

std::unique_ptr<VersionResource> Win32VersionInfoReader::Read(const std::string& fileName) {
    const std::wstring name = Widen(fileName);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0) return nullptr;
    std::vector<BYTE> data(size, 0);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data())) return nullptr;
    return std::make_unique<Win32VersionResource>(std::move(data));
}
