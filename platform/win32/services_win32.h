#pragma once
#include "platform/services.h"

class Win32ServiceManager final : public ServiceManager {
public:
    std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) override;
    void OpenWithAllAccess() override;
};
