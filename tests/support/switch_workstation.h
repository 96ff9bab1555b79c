#pragma once
#include <string>

#include "tests/support/workstation.h"

// Workstations for the switching tests: servers installed with their
// services, as the installers leave them.
namespace workstation {
inline const std::string FirebirdGuardian = "FirebirdGuardianDefaultInstance";
inline const std::string FirebirdServer = "FirebirdServerDefaultInstance";
inline const std::string InterBaseGuardian = "InterBaseGuardian";
inline const std::string InterBaseServer = "InterBaseServer";

inline void AddService(SimulatedWindows& w, const std::string& name, const std::string& commandLine,
                       std::uint32_t startType, ServiceState state) {
    w.services[name] = ServiceStatus{state, 0, 0};
    w.serviceConfigs[name] = {name, commandLine, startType, 272};
}

// InterBase installed and running as its two services.
inline void RunInterBaseServices(SimulatedWindows& w) {
    w.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "RootDirectory", InterBaseDir + "\\");
    w.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "ServerDirectory", InterBaseDir + "\\bin\\");
    w.AddDirectory(InterBaseDir);
    w.AddDirectory(InterBaseDir + "\\bin");
    w.AddFile(InterBaseDir + "\\bin\\IBServer.EXE");
    w.SetProductVersion(InterBaseDir + "\\bin\\IBServer.EXE", "6.0.2.0");
    AddService(w, InterBaseGuardian, "\"" + InterBaseDir + "\\bin\\IBGuard.EXE\" -s", 2, ServiceState::Running);
    AddService(w, InterBaseServer, "\"" + InterBaseDir + "\\bin\\IBServer.EXE\" -s -g", 3, ServiceState::Running);
    w.serviceStartsAlso[InterBaseGuardian] = InterBaseServer;
}

// The programs the switch's services run, under a folder the field may name.
inline void AddServicePrograms(SimulatedWindows& w, const std::string& folder) {
    w.AddFile(folder + "\\Bin\\FBGuard.EXE");
    w.AddFile(folder + "\\Bin\\FBServer.EXE");
}

// Firebird's guardian starts its server, as the real one does.
inline void GuardianStartsServer(SimulatedWindows& w) { w.serviceStartsAlso[FirebirdGuardian] = FirebirdServer; }

// The usual case: InterBase runs, Firebird is installed but stopped, and the
// system's gds32.dll is InterBase's.
inline void InterBaseRunsFirebirdInstalled(SimulatedWindows& w) {
    EmbedPayloads(w);
    w.firewallEnabledFlag = -1;
    w.openPorts = {{6, 3050}};
    InstallFirebird(w);
    RunInterBaseServices(w);
    GuardianStartsServer(w);
    ClientLibrary(w, "6.0.2.0");
}
}  // namespace workstation
