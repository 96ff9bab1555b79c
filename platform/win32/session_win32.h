#pragma once
#include "platform/session.h"

class Win32Session final : public Session {
public:
    LocalTime Now() override;
    std::uint32_t ProcessId() override;
    std::string UserName() override;
    bool Elevated() override;
    std::string ComputerName() override;
    bool InteractiveDesktop() override;
    void WriteStandardOutput(const std::string& bytes) override;
    std::unique_ptr<MachineLock> AcquireMachineLock(const std::string& name, unsigned timeoutMs) override;
};
