#pragma once
#include "diagnosis/diagnosis.h"

// What one diagnosis pass reads of a workstation where Firebird 2.5 runs as
// a service from its folder, with a client library of its own version, its
// port held by the service and open in the firewall: the starting point
// that tests of the decision and of the report change.
inline DiagnosisFacts HealthyFacts() {
    DiagnosisFacts f;
    f.folder = "C:\\Program Files\\Firebird";
    f.selectedServer = 1;
    f.folderExists = true;
    f.serverExecutableFound = true;
    f.selectedVersion = "2.5.9.27139";
    f.clientLibraryVersion = "2.5.9.27139";
    f.firebird = {f.folder, true, "2.5.9.27139", ServerRun::Service, "", "2.x"};
    f.firebirdClient = VersionPair{"2.5.9.27139", "2.5.9.27139"};
    f.firebirdRegistryFolder = f.folder;
    f.firebirdRegistryFolderExists = true;
    f.port3050.sockets = std::vector<TcpListener>{{1200, "fbserver.exe", {"FirebirdServerDefaultInstance"}}};
    f.firewall = {true, true, true, ""};
    return f;
}
