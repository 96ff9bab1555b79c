#pragma once
#include "platform/resources.h"

class Win32ProgramResources final : public ProgramResources {
public:
    std::vector<std::uint8_t> RawData(const std::string& name) override;
};
