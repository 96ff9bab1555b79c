#pragma once
#include <string>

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
};

// Polls the service, starting from the status read after the request, until
// it reaches `target`, a query fails, its check point falls, it makes no
// progress within its wait hint or the total bound passes. True only when
// the last status read is `target`. Time is counted in the pauses taken, so
// the bounds hold with a scripted service too.
bool WaitForServiceState(ServiceManager& services, SystemInfo& system, const std::string& serviceName,
                         ServiceStatus status, ServiceState target, const ServiceWaitLimits& limits = {});
