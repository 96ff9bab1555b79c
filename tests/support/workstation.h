#pragma once
#include <string>

#include "tests/support/simulated_windows.h"

// Ready-made states of a simulated workstation for the diagnosis tests.
namespace workstation {
inline const std::string FirebirdKey = "Software\\Firebird Project\\Firebird Server\\Instances";
inline const std::string InterBaseKey = "Software\\Borland\\InterBase\\CurrentVersion";
inline const std::string FirebirdDir = "C:\\Program Files\\Firebird\\Firebird_2_5";
inline const std::string InterBaseDir = "C:\\Program Files\\Borland\\InterBase";
inline const std::string ServerVersion = "2.5.1.26351";

inline const std::vector<std::uint8_t>& Payload(const std::string& name) {
    static const std::vector<std::uint8_t> ilva(43, 0x11), welna(44, 0x22), zbior(63, 0x33);
    return name == "ilva_udf" ? ilva : name == "welna_udf" ? welna : zbior;
}

inline void EmbedPayloads(SimulatedWindows& w) {
    w.SetRawResource("ILVA_UDF", Payload("ilva_udf"));
    w.SetRawResource("WELNA_UDF", Payload("welna_udf"));
    w.SetRawResource("ZBIOR", Payload("zbior"));
}

// Firebird installed under its registry folder with every UDF library.
inline void InstallFirebird(SimulatedWindows& w, const std::string& version = ServerVersion) {
    w.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", FirebirdDir);
    w.AddDirectory(FirebirdDir);
    w.AddDirectory(FirebirdDir + "\\bin");
    w.AddDirectory(FirebirdDir + "\\udf");
    w.AddFile(FirebirdDir + "\\bin\\FBServer.EXE");
    w.AddFile(FirebirdDir + "\\bin\\FBGuard.EXE");
    w.SetProductVersion(FirebirdDir + "\\bin\\FBServer.EXE", version);
    w.AddFile(FirebirdDir + "\\bin\\fbclient.dll");
    w.SetProductVersion(FirebirdDir + "\\bin\\fbclient.dll", version);
    for (const char* udf : {"ilva_udf.dll", "welna_udf.dll", "ib_udf.dll", "zbior.dll"})
        w.AddFile(FirebirdDir + "\\udf\\" + udf);
}

inline void RunFirebird(SimulatedWindows& w) {
    w.services["FirebirdServerDefaultInstance"] = ServiceStatus{ServiceState::Running, 0, 0};
}

inline void RunInterBase(SimulatedWindows& w) {
    w.services["InterBaseServer"] = ServiceStatus{ServiceState::Running, 0, 0};
}

// The client library the system loads by its bare name.
inline void ClientLibrary(SimulatedWindows& w, const std::string& version) {
    w.libraryOutcomes["gds32.dll"] = LibraryLoadOutcome::Loaded;
    w.AddFile(w.systemDirectory + "\\gds32.dll");
    w.SetProductVersion("gds32.dll", version);
    w.SetProductVersion(w.systemDirectory + "\\gds32.dll", version);
}
}  // namespace workstation
