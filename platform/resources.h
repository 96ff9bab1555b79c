#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ProgramResources {
public:
    virtual ~ProgramResources() = default;
    // The bytes of one of the program's own raw-data resources; the name is
    // matched without regard to case. PlatformError when it is missing.
    virtual std::vector<std::uint8_t> RawData(const std::string& name) = 0;
};
