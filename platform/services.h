#pragma once
#include <cstdint>
#include <optional>
#include <string>

enum class ServiceState : std::uint32_t {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};

struct ServiceStatus {
    ServiceState state = ServiceState::Stopped;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // Connects to the local manager, opens the service for a status query and
    // queries it; nullopt when any of the three fails.
    virtual std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) = 0;
    // Opens the local manager with every right and closes it again; raises
    // PlatformError with the system's text when the open is refused.
    virtual void OpenWithAllAccess() = 0;
};
