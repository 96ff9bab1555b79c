#pragma once
#include "platform/program_waits.h"

class Win32ProgramWaits final : public ProgramWaits {
public:
    ProgramExit StartAndWait(const std::string& file, const std::string& parameters,
                             std::uint32_t timeoutMs) override;
};
