#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/errors.h"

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

struct ServiceDefinition {
    std::string name;
    std::string displayName;
    std::string commandLine;  // the binary path name, the program's path quoted
    std::uint32_t startType = 3;  // 2 automatic, 3 on demand
    // SERVICE_WIN32_OWN_PROCESS (16), by default with SERVICE_INTERACTIVE_PROCESS (272).
    std::uint32_t serviceType = 272;
};

// What can be learned of services without changing any.
class ServiceStatusReader {
public:
    virtual ~ServiceStatusReader() = default;
    // Connects to the local manager, opens the service for a status query and
    // queries it; nullopt when any of the three fails.
    virtual std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) = 0;
    // Whether a service of this name is still registered; one marked for
    // deletion counts until it has stopped and the last program holding it
    // open has closed it. PlatformError when the manager cannot be asked.
    virtual bool IsRegistered(const std::string& serviceName) = 0;
    // Whether the service exists and is marked for deletion already: its name
    // comes free only once it has stopped and no program holds it open.
    virtual bool IsMarkedForDeletion(const std::string& serviceName) = 0;
};

class ServiceManager : public ServiceStatusReader {
public:
    // Opens the local manager with every right and closes it again; raises
    // PlatformError with the system's text when the open is refused.
    virtual void OpenWithAllAccess() = 0;

    // Creates a service of its own process, of the definition's type (one
    // that may interact with the desktop unless it says otherwise), run by the local system account, normal error control, no
    // group and no dependencies. Raises PlatformError with the system's text
    // when the manager cannot be opened for creating or the creation is
    // refused (the name exists, for one), ServiceMarkedForDeletion when the
    // name is still held by a service marked for deletion.
    virtual void Create(const ServiceDefinition& definition) = 0;
    // Marks the service for deletion; false when it cannot be opened or marked.
    virtual bool Delete(const std::string& serviceName) = 0;
    // Opens the service to start it and query it, and starts it without
    // arguments; PlatformError with the system's text when either fails (a
    // running service cannot start).
    virtual void Start(const std::string& serviceName) = 0;
    // Opens the service to stop it and query it, and asks it to stop; false
    // when either fails.
    virtual bool RequestStop(const std::string& serviceName) = 0;
};

// The name is still held by a service marked for deletion: it goes once that
// service has stopped and no program holds it open any more (an open Services
// console does).
class ServiceMarkedForDeletion : public PlatformError {
public:
    using PlatformError::PlatformError;
};
