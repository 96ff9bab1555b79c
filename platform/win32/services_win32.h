#pragma once
#include "platform/services.h"
#include "platform/win32/unique_handle.h"

// The local service manager. The connection for queries, starts and stops is
// opened once and kept for the program's life (each new one costs a round
// trip to the manager); a broken one is opened again. Creating and deleting
// open their own connection with the right to create, which only an
// administrator gets.
class Win32ServiceManager final : public ServiceManager {
public:
    std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) override;
    void OpenWithAllAccess() override;
    void Create(const ServiceDefinition& definition) override;
    bool Delete(const std::string& serviceName) override;
    void Start(const std::string& serviceName) override;
    bool RequestStop(const std::string& serviceName) override;
    bool IsRegistered(const std::string& serviceName) override;
    bool IsMarkedForDeletion(const std::string& serviceName) override;

private:
    unique_schandle OpenForControl(const std::string& serviceName, DWORD access);
    unique_schandle connection_;
};
