#include "platform/win32/version_info_win32.h"

#include <windows.h>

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
}  // namespace

std::unique_ptr<VersionResource> Win32VersionInfoReader::Read(const std::string& fileName) {
    const std::wstring name = Widen(fileName);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0) return nullptr;
    std::vector<BYTE> data(size, 0);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data())) return nullptr;
    return std::make_unique<Win32VersionResource>(std::move(data));
}
