#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/port_listener_watch.h"
#include "platform/platform.h"
#include "server/firebird_layout.h"
#include "server/uInfo.h"

// Making one server the active one: the running servers closed (asking
// first), the target's services (or, on systems without services, its
// application) set up and started, and InterBase's folder moved aside once
// Firebird is the server. A switch that cannot end well stops with an error
// that says what it left behind.
class ServerSwitch {
public:
    ServerSwitch(Platform& platform, TSerwerInfo& info, PortListenerWatch& listeners);
    ServerSwitch(const ServerSwitch&) = delete;
    ServerSwitch& operator=(const ServerSwitch&) = delete;

    // `folder` is the target server's folder (without "bin"). False when a
    // running server was not to be closed: then nothing has changed.
    bool Switch(TServerKind target, const std::string& folder, bool createServices);
    // Renames the folder to the first free "<folder>_", "<folder>_1", ...;
    // a folder in use stays where it is.
    void RenameDirectoryAside(const std::string& Directory);

private:
    bool ConfirmServerClose(const std::string& serverName);
    ServicePlan PlanServices(TServerKind target, const std::string& folder);
    void SwitchServices(const ServicePlan& plan, const std::string& Letter, bool CreateServices);
    void CheckServicesCanBeMade(const std::string& folder, const ServicePlan& plan, bool CreateServices);
    std::string ServicesLeft(const std::vector<std::string>& Removed);
    void StopServerServices();
    void MakeAndStartServices(const ServicePlan& plan, const std::string& Letter);
    void WaitForGuardedServerToRun(const std::string& Letter);
    bool WaitForServiceName(const std::string& Name);
    void CreateServerService(const ServiceDefinition& service);
    void StartGuardianService(const std::string& Name);
    void SwitchApplications(TServerKind Target, const std::string& folder);
    void MoveInterBaseAside(const std::string& folder);

    Platform& platform_;
    TSerwerInfo& info_;
    PortListenerWatch& listeners_;
};
