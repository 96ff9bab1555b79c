#include "platform/win32/services_win32.h"

#include "platform/errors.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"

namespace {
std::optional<ServiceStatus> Query(SC_HANDLE service) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) return std::nullopt;
    return ServiceStatus{static_cast<ServiceState>(status.dwCurrentState), status.dwCheckPoint,
                         status.dwWaitHint};
}

// Asked of a service whose name creation found taken. A service marked for
// deletion refuses opening or any change of its settings with the same error;
// a change of nothing is refused so without changing anything.
bool MarkedForDeletion(SC_HANDLE manager, const std::string& serviceName) {
    const unique_schandle service(OpenServiceW(manager, Widen(serviceName).c_str(), SERVICE_CHANGE_CONFIG));
    if (!service) return GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE;
    return !ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) &&
           GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE;
}
}  // namespace

unique_schandle Win32ServiceManager::OpenForControl(const std::string& serviceName, DWORD access) {
    const std::wstring name = Widen(serviceName);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connection_) connection_.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!connection_) return unique_schandle();
        unique_schandle service(OpenServiceW(connection_.get(), name.c_str(), access));
        if (service) return service;
        // A missing service or a refused right is an answer; only a dead
        // connection is worth opening again.
        if (GetLastError() != ERROR_INVALID_HANDLE) return unique_schandle();
        connection_.reset();
    }
    return unique_schandle();
}

std::optional<ServiceStatus> Win32ServiceManager::QueryStatus(const std::string& serviceName) {
    const unique_schandle service = OpenForControl(serviceName, SERVICE_QUERY_STATUS);
    if (!service) return std::nullopt;
    return Query(service.get());
}

void Win32ServiceManager::OpenWithAllAccess() {
    unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) ThrowLastError();
}

void Win32ServiceManager::Create(const ServiceDefinition& d) {
    const unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) ThrowLastError();
    const unique_schandle service(CreateServiceW(
        manager.get(), Widen(d.name).c_str(), Widen(d.displayName).c_str(), SERVICE_ALL_ACCESS,
        d.serviceType, d.startType, SERVICE_ERROR_NORMAL,
        Widen(d.commandLine).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (service) return;
    const DWORD error = GetLastError();
    // Some systems answer "exists" for a name still held by a service marked
    // for deletion; the service itself then tells which it is.
    if (error == ERROR_SERVICE_MARKED_FOR_DELETE ||
        (error == ERROR_SERVICE_EXISTS && MarkedForDeletion(manager.get(), d.name)))
        throw ServiceMarkedForDeletion(SystemMessage(error), error);
    ThrowSystemError(error);
}

bool Win32ServiceManager::Delete(const std::string& serviceName) {
    const unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return false;
    const unique_schandle service(OpenServiceW(manager.get(), Widen(serviceName).c_str(), SERVICE_ALL_ACCESS));
    return service && DeleteService(service.get());
}

void Win32ServiceManager::Start(const std::string& serviceName) {
    const unique_schandle service = OpenForControl(serviceName, SERVICE_START | SERVICE_QUERY_STATUS);
    if (!service || !StartServiceW(service.get(), 0, nullptr)) ThrowLastError();
}

bool Win32ServiceManager::RequestStop(const std::string& serviceName) {
    const unique_schandle service = OpenForControl(serviceName, SERVICE_STOP | SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    return service && ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
}

bool Win32ServiceManager::IsMarkedForDeletion(const std::string& serviceName) {
    if (!connection_) connection_.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!connection_) ThrowLastError();
    return MarkedForDeletion(connection_.get(), serviceName);
}

bool Win32ServiceManager::IsRegistered(const std::string& serviceName) {
    if (OpenForControl(serviceName, SERVICE_QUERY_STATUS)) return true;
    const DWORD error = GetLastError();
    if (!connection_) ThrowSystemError(error);
    // Refused (a service marked for deletion may refuse opening) is still there.
    return error != ERROR_SERVICE_DOES_NOT_EXIST && error != ERROR_INVALID_NAME;
}
