#include "server/service_wait.h"

#include <algorithm>

ServiceStatus WaitForServiceState(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                                  const std::string& serviceName, ServiceStatus status, ServiceState target,
                                  const ServiceWaitLimits& limits) {
    unsigned waited = 0, sinceProgress = 0;
    while (status.state != target) {
        // A tenth of the hint, so that a hint of 0 never spins and a long one
        // is not overslept.
        const unsigned pause = std::clamp(status.waitHint / 10, limits.minimumPauseMs, limits.maximumPauseMs);
        system.Pause(pause);
        pump.ProcessMessages();
        waited += pause;
        sinceProgress += pause;
        const auto next = services.QueryStatus(serviceName);
        if (!next) break;
        if (next->checkPoint < status.checkPoint && limits.endsWithoutProgress) {
            status = *next;
            break;
        }
        if (next->checkPoint > status.checkPoint || next->state != status.state) sinceProgress = 0;
        status = *next;
        if (status.state == target || waited >= limits.totalMs) break;
        if (limits.endsWithoutProgress && sinceProgress >= std::max(status.waitHint, limits.minimumHintMs)) break;
    }
    return status;
}

bool WaitForServiceRemoval(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                           const std::string& serviceName, unsigned totalMs, unsigned pauseMs) {
    for (unsigned waited = 0; services.IsRegistered(serviceName); waited += pauseMs) {
        if (waited >= totalMs) return false;
        system.Pause(pauseMs);
        pump.ProcessMessages();
    }
    return true;
}
