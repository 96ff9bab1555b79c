#include "platform/win32/services_win32.h"

#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

std::optional<ServiceStatus> Win32ServiceManager::QueryStatus(const std::string& serviceName) {
    unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return std::nullopt;
    unique_schandle service(OpenServiceW(manager.get(), Widen(serviceName).c_str(), SERVICE_QUERY_STATUS));
    if (!service) return std::nullopt;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) return std::nullopt;
    return ServiceStatus{static_cast<ServiceState>(status.dwCurrentState), status.dwCheckPoint,
                         status.dwWaitHint};
}

void Win32ServiceManager::OpenWithAllAccess() {
    unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) ThrowLastError();
}
