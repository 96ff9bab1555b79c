#include "server/service_wait.h"

#include <algorithm>

ServiceStatus WaitForServiceState(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                                  const std::string& serviceName, ServiceStatus status, ServiceState target,
                                  const ServiceWaitLimits& limits) {
    const std::uint64_t start = system.MonotonicMilliseconds();
    std::uint64_t lastProgress = start;
    while (status.state != target) {
        // A tenth of the hint, so that a hint of 0 never spins and a long one
        // is not overslept.
        const unsigned pause = std::clamp(status.waitHint / 10, limits.minimumPauseMs, limits.maximumPauseMs);
        system.Pause(pause);
        pump.ProcessMessages();
        const auto next = services.QueryStatus(serviceName);
        if (!next) break;
        if (next->checkPoint < status.checkPoint && limits.endsWithoutProgress) {
            status = *next;
            break;
        }
        const std::uint64_t now = system.MonotonicMilliseconds();
        if (next->checkPoint > status.checkPoint || next->state != status.state) lastProgress = now;
        status = *next;
        if (status.state == target || now - start >= limits.totalMs) break;
        if (limits.endsWithoutProgress && now - lastProgress >= std::max(status.waitHint, limits.minimumHintMs))
            break;
    }
    return status;
}

bool WaitForServiceRemoval(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                           const std::string& serviceName, unsigned totalMs, unsigned pauseMs) {
    const std::uint64_t start = system.MonotonicMilliseconds();
    while (services.IsRegistered(serviceName)) {
        if (system.MonotonicMilliseconds() - start >= totalMs) return false;
        system.Pause(pauseMs);
        pump.ProcessMessages();
    }
    return true;
}

GuardedServerStart WaitForGuardedServer(ServiceManager& services, SystemInfo& system, MessagePump& pump,
                                        const std::string& guardianName, const std::function<bool()>& serverRunning,
                                        unsigned totalMs, unsigned pauseMs) {
    const std::uint64_t start = system.MonotonicMilliseconds();
    while (!serverRunning()) {
        const auto guardian = services.QueryStatus(guardianName);
        const bool starting = guardian && (guardian->state == ServiceState::Running ||
                                           guardian->state == ServiceState::StartPending);
        if (!starting) return GuardedServerStart::GuardianNotRunning;
        if (system.MonotonicMilliseconds() - start >= totalMs) return GuardedServerStart::TimedOut;
        system.Pause(pauseMs);
        pump.ProcessMessages();
    }
    return GuardedServerStart::Running;
}
