#pragma once
#include "platform/log_files.h"

class Win32LogFiles final : public LogFiles {
public:
    std::string CommonDataFolder() override;
    std::string TemporaryFolder() override;
    void CreateProtectedFolder(const std::string& path, ForeignFolder foreign) override;
    std::uint64_t FileSize(const std::string& path) override;
    void Append(const std::string& path, const std::string& bytes) override;
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) override;
    void Rotate(const std::string& path, const std::string& older) override;
    void WriteSystemEvent(const std::string& text) override;
    std::unique_ptr<MadeFile> CreateNew(const std::string& path) override;
};
