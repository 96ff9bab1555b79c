#include "platform/win32/version_info_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win32/library_search_order.h"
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

// The file a name leads to: a path as it is; a bare name is the system
// folder's, the only place the program loads libraries from.
std::wstring Resolved(const std::wstring& name) {
    if (!IsBareName(name)) return name;
    const std::wstring system = SystemFolder();
    return system.empty() ? name : system + L"\\" + name;
}

std::uint64_t Joined(DWORD high, DWORD low) { return std::uint64_t{high} << 32 | low; }
}  // namespace

std::optional<FileStamp> Win32VersionInfoReader::Stamp(const std::string& fileName) {
    const std::wstring path = Resolved(Widen(fileName));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return FileStamp{Narrow(path), Joined(data.nFileSizeHigh, data.nFileSizeLow),
                     Joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

std::unique_ptr<VersionResource> Win32VersionInfoReader::Read(const std::string& fileName) {
    const std::wstring name = Resolved(Widen(fileName));
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0) return nullptr;
    std::vector<BYTE> data(size, 0);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data())) return nullptr;
    return std::make_unique<Win32VersionResource>(std::move(data));
}
