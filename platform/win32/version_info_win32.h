#pragma once
#include "platform/version_info.h"

class Win32VersionInfoReader final : public VersionInfoReader {
public:
    std::optional<FileStamp> Stamp(const std::string& fileName) override;
    std::unique_ptr<VersionResource> Read(const std::string& fileName) override;
};
