#include "server/service_wait.h"

#include <algorithm>

bool WaitForServiceState(ServiceManager& services, SystemInfo& system, const std::string& serviceName,
                         ServiceStatus status, ServiceState target, const ServiceWaitLimits& limits) {
    unsigned waited = 0, sinceProgress = 0;
    while (status.state != target) {
        // A tenth of the hint, so that a hint of 0 never spins and a long one
        // is not overslept.
        const unsigned pause = std::clamp(status.waitHint / 10, limits.minimumPauseMs, limits.maximumPauseMs);
        system.Pause(pause);
        waited += pause;
        sinceProgress += pause;
        const auto next = services.QueryStatus(serviceName);
        if (!next) break;
        if (next->checkPoint < status.checkPoint) {
            status = *next;
            break;
        }
        if (next->checkPoint > status.checkPoint || next->state != status.state) sinceProgress = 0;
        status = *next;
        if (status.state == target) break;
        if (sinceProgress >= std::max(status.waitHint, limits.minimumHintMs) || waited >= limits.totalMs) break;
    }
    return status.state == target;
}
