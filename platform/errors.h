#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// An error raised by the platform layer: the system's own message text for
// the failure, so the application's error box can show it unchanged.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message, std::uint32_t code = 0)
        : std::runtime_error(message), code_(code) {}
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};
