#pragma once
#include <functional>
#include <string>

#include "platform/message_pump.h"
#include "platform/services.h"
#include "platform/system_info.h"

// Bounds of a wait for a service to change state.
struct ServiceWaitLimits {
    // The check point must advance within the service's wait hint, taken as
    // at least this long.
    unsigned minimumHintMs = 1000;
    unsigned totalMs = 60000;
    unsigned minimumPauseMs = 100;
    unsigned maximumPauseMs = 1000;
    // Without progress (a still check point, a falling one) the wait ends
    // early. A stop is waited for to the end: servers report STOP_PENDING
    // with no hint and a check point that does not move while they close
    // their connections.
    bool endsWithoutProgress = true;
};

inline constexpr ServiceWaitLimits StopWaitLimits{.endsWithoutProgress = false};

// Polls the service, starting from the status read after the request, until
// it reaches `target`, a query fails, the total bound passes or (when the
// limits say so) its check point falls or makes no progress within its wait
// hint. Gives the last status read. The bounds are counted on the system's
// monotonic clock, so slow queries count as much as the pauses between them;
// the program's windows are served after every pause.
ServiceStatus WaitForServiceState(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                                  const std::string& serviceName, ServiceStatus status, ServiceState target,
                                  const ServiceWaitLimits& limits = {});

// Waits until no service holds the name any more (a removed one goes only
// once it has stopped and no program holds it open), at most `totalMs`; true
// when the name is free. The windows are served after every pause.
bool WaitForServiceRemoval(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                           const std::string& serviceName, unsigned totalMs = 10000, unsigned pauseMs = 100);

// How the wait for a server that its guardian starts ended.
enum class GuardedServerStart { Running, GuardianNotRunning, TimedOut };

// A guardian reports running before the server it starts does: waits while
// the guardian runs or is starting until `serverRunning` says the server
// runs, at most `totalMs` on the monotonic clock. The windows are served
// after every pause.
GuardedServerStart WaitForGuardedServer(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                                        const std::string& guardianName, const std::function<bool()>& serverRunning,
                                        unsigned totalMs = 30000, unsigned pauseMs = 250);
