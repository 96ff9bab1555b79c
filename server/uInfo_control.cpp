// TSerwerInfo's writing side: services, server applications, the directory.
#include "common/paths.h"
#include "platform/errors.h"
#include "server/firebird_layout.h"
#include "server/service_wait.h"
#include "server/uInfo.h"

namespace {
struct ServerWindow {
    const char* className;
    const char* title;
};
constexpr ServerWindow FirebirdWindow{"fb_Server", "FireBird Server"};
constexpr ServerWindow InterBaseWindow{"IB_Server", "InterBase Server"};

// The "Bin\" folder value that InterBase keeps beside its root directory.
std::string InterBaseServerDirectory(const std::string& Directory) {
    return (Directory.empty() ? Directory : WithTrailingBackslash(Directory)) + "Bin\\";
}
}  // namespace

bool TSerwerInfo::InstallService(const std::string&, const std::string& ServiceName,
                                 const std::string& DisplayName, const std::string& CommandLine,
                                 std::uint32_t StartType) {
    try {
        InstallServiceOrRaise(ServiceName, DisplayName, CommandLine, StartType);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

void TSerwerInfo::InstallServiceOrRaise(const std::string& ServiceName, const std::string& DisplayName,
                                        const std::string& CommandLine, std::uint32_t StartType) {
    InstallServiceOrRaise(ServiceDefinition{ServiceName, DisplayName, CommandLine, StartType});
}

void TSerwerInfo::InstallServiceOrRaise(const ServiceDefinition& Definition) { platform_.services.Create(Definition); }

bool TSerwerInfo::RemoveService(const std::string&, const std::string& ServiceName) {
    return platform_.services.Delete(ServiceName);
}

bool TSerwerInfo::WaitForServiceRemoved(const std::string& ServiceName) {
    return WaitForServiceRemoval(platform_.services, platform_.system, platform_.pump, ServiceName);
}

bool TSerwerInfo::StartServiceAndWait(const std::string&, const std::string& ServiceName) {
    try {
        const auto status = StartServiceOrRaise(ServiceName);
        return status && status->state == ServiceState::Running;
    } catch (const PlatformError&) {
        return false;  // a running service refuses the start
    }
}

std::optional<ServiceStatus> TSerwerInfo::StartServiceOrRaise(const std::string& ServiceName) {
    platform_.services.Start(ServiceName);
    const auto status = platform_.services.QueryStatus(ServiceName);
    if (!status) return std::nullopt;
    return WaitForServiceState(platform_.services, platform_.system, platform_.pump, ServiceName, *status,
                               ServiceState::Running);
}

bool TSerwerInfo::StopServiceAndWait(const std::string&, const std::string& ServiceName) {
    const bool requested = platform_.services.RequestStop(ServiceName);
    const auto status = platform_.services.QueryStatus(ServiceName);
    if (!status) return false;
    if (!requested && status->state != ServiceState::StopPending) return false;
    return WaitForServiceState(platform_.services, platform_.system, platform_.pump, ServiceName, *status,
                               ServiceState::Stopped, StopWaitLimits)
               .state == ServiceState::Stopped;
}

std::optional<ServiceStatus> TSerwerInfo::StopServiceAndWaitForStatus(const std::string& ServiceName) {
    const bool requested = platform_.services.RequestStop(ServiceName);
    const auto status = platform_.services.QueryStatus(ServiceName);
    if (!status) return std::nullopt;
    // One that is stopping already (a guardian stops its server) refuses the
    // request, and is waited for all the same: it cannot go before it stops.
    if (!requested && status->state != ServiceState::StopPending) return status;
    return WaitForServiceState(platform_.services, platform_.system, platform_.pump, ServiceName, *status,
                               ServiceState::Stopped, StopWaitLimits);
}


GuardedServerStart TSerwerInfo::WaitForFirebirdServerStart() {
    return WaitForGuardedServer(platform_.services, platform_.system, platform_.pump,
                                "FirebirdGuardianDefaultInstance", [this] { return IsFirebirdRunning(); });
}

bool TSerwerInfo::StartServerApplication(TServerKind Kind, const std::string& Directory) {
    const std::string key = GetServerRegistryKey(Kind);
    if (!platform_.registry.KeyExists(RootKey::LocalMachine, key)) return false;
    std::string executable;
    if (Kind == skFirebird) {
        // The server's own layout names the program: bin\fbserver.exe up to 2.5, firebird.exe from 3.0 on.
        const std::string folder = Directory.empty() ? GetServerDirectory(skFirebird) : Directory;
        const FirebirdLayout layout = FirebirdLayoutOf(platform_.files, folder);
        executable = layout.Path(layout.row->application);
    } else
        executable = Directory.empty()
                         ? WithTrailingBackslash(platform_.registry.ReadString(RootKey::LocalMachine, key,
                                                                               "ServerDirectory")
                                                     .value_or("")) +
                               "ibserver.exe"
                         : WithTrailingBackslash(Directory) + "bin\\ibserver.exe";
    return platform_.processes.Launch("\"" + executable + "\" -a");
}

void TSerwerInfo::CloseServerApplication(TServerKind Kind) {
    if (Kind == skFirebird || Kind == skBoth)
        platform_.windows.PostClose(FirebirdWindow.className, FirebirdWindow.title);
    if (Kind != skFirebird) platform_.windows.PostClose(InterBaseWindow.className, InterBaseWindow.title);
}

void TSerwerInfo::SetServerDirectory(TServerKind Kind, const std::string& Directory) {
    Registry& registry = platform_.registry;
    const std::string key = GetServerRegistryKey(Kind);
    const std::string valueName = GetServerDirectoryValueName(Kind);
    // Only what differs is written, so an unchanged installation needs no
    // write access to its key.
    const auto current = registry.ReadString(RootKey::LocalMachine, key, valueName);
    if (current != Directory) registry.WriteString(RootKey::LocalMachine, key, valueName, Directory);
    if (Kind != skInterBase) return;
    const std::string serverDirectory = InterBaseServerDirectory(Directory);
    if (registry.ReadString(RootKey::LocalMachine, key, "ServerDirectory") != serverDirectory)
        registry.WriteString(RootKey::LocalMachine, key, "ServerDirectory", serverDirectory);
}
