#pragma once
#include "platform/system_info.h"

class Win32SystemInfo final : public SystemInfo {
public:
    Wow64Answer IsWow64Process() override;
    OsVersion Version() override;
    std::uint32_t ProcessorCount() override;
    std::string TempPath() override;
    std::string SystemDirectory() override;
    std::vector<std::string> LocalHostAddresses() override;
    void Pause(unsigned milliseconds) override;
    std::uint64_t MonotonicMilliseconds() override;
};
