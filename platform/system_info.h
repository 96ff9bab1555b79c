#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class Wow64Answer { NotSupported, CallFailed, No, Yes };

struct OsVersion {
    std::uint32_t platformId = 0;  // 2: the NT family
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual Wow64Answer IsWow64Process() = 0;
    virtual OsVersion Version() = 0;
    virtual std::uint32_t ProcessorCount() = 0;
    // The user's temporary folder as the system gives it.
    virtual std::string TempPath() = 0;
    // The system folder, without a trailing backslash.
    virtual std::string SystemDirectory() = 0;
    // The IPv4 addresses the local host name resolves to, in the resolver's
    // order; empty when any of the socket calls fails.
    virtual std::vector<std::string> LocalHostAddresses() = 0;
    // Blocks the calling thread.
    virtual void Pause(unsigned milliseconds) = 0;
    // A clock that only moves forward, in milliseconds from an arbitrary
    // start: bounded waits count the time that passed, their pauses and the
    // calls between them alike.
    virtual std::uint64_t MonotonicMilliseconds() = 0;
};
