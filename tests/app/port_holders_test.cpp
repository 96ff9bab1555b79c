#include <gtest/gtest.h>

#include "app/uMain.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;
using Listener = SimulatedWindows::SimulatedListener;

const std::string Healthy = "Serwer Firebird jest uruchomiony i poprawnie skonfigurowany.";
const std::string Stopped = "Serwer Firebird jest zainstalowany ale nie jest uruchomiony.";
const std::string NotListening = "Serwer Firebird działa, ale nie nasłuchuje na porcie 3050.";

struct PortCase {
    const char* name;
    bool firebirdRuns;
    std::optional<std::vector<Listener>> listeners;  // missing: the servers' own
    std::optional<std::string> tableError;
    Lines findings;
    std::string lKom;
};

// Firebird installed with its UDF libraries and the matching client library,
// so that only the port's findings can change the verdict.
void Prepare(SimulatedWindows& w, const PortCase& c) {
    EmbedPayloads(w);
    w.firewallEnabledFlag = -1;
    w.openPorts = {{6, 3050}};
    InstallFirebird(w);
    ClientLibrary(w, ServerVersion);
    if (c.firebirdRuns) RunFirebird(w);
    w.tcpListeners = c.listeners;
    w.tcpListenersError = c.tableError;
}

const TcpListener FirebirdService{2100, "fbserver.exe", {"FirebirdServerDefaultInstance"}};

const PortCase Cases[] = {
    {"Nobody on 3050, Firebird stopped", false, std::vector<Listener>{}, {}, {Stopped}, "Problem z konfiguracją"},
    {"The Firebird server found", true, std::nullopt, {}, {Healthy}, "OK"},
    {"The found server on IPv4 and IPv6", true, std::vector<Listener>{{3050, FirebirdService}, {3050, FirebirdService}},
     {}, {Healthy}, "OK"},
    {"Another program while Firebird is stopped", false,
     std::vector<Listener>{{3050, {1234, "fbserver.exe", {}}}, {3050, {1234, "fbserver.exe", {}}}}, {},
     {Stopped, "Port 3050 jest zajęty przez program fbserver.exe (PID 1234)."}, "Problem z konfiguracją"},
    {"A service of another installation holds the port", true,
     std::vector<Listener>{{3050, {1234, "fbserver.exe", {"XYZ"}}}}, {},
     {"Port 3050 jest zajęty przez program fbserver.exe (PID 1234, usługa XYZ).", NotListening},
     "Problem z konfiguracją"},
    {"A shared service process of unknown name", false,
     std::vector<Listener>{{3050, {880, "", {"Alpha", "Beta"}}}}, {},
     {Stopped, "Port 3050 jest zajęty przez nieznany program (PID 880, usługi Alpha, Beta)."},
     "Problem z konfiguracją"},
    {"A socket of no process says nothing", false, std::vector<Listener>{{3050, {0, "", {}}}}, {}, {Stopped},
     "Problem z konfiguracją"},
    {"A socket of no process may be the server", true, std::vector<Listener>{{3050, {0, "", {}}}}, {}, {Healthy},
     "OK"},
    {"Firebird runs, nothing on 3050", true, std::vector<Listener>{}, {}, {NotListening}, "Problem z konfiguracją"},
    {"Firebird runs, listening on another port only", true, std::vector<Listener>{{3051, FirebirdService}}, {},
     {NotListening}, "Problem z konfiguracją"},
    {"InterBase on 3050 has a finding of its own", false,
     std::vector<Listener>{{3050, {2300, "IBServer.exe", {}}}}, {}, {Stopped}, "Problem z konfiguracją"},
    {"The table cannot be read", true, std::vector<Listener>{{3050, {1234, "x.exe", {}}}},
     "Odmowa dostępu.", {Healthy}, "OK"},
};

class PortHolders : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortHolders, Findings) {
    const PortCase& c = GetParam();
    SimulatedWindows windows;
    Prepare(windows, c);
    Platform platform = windows.platform();
    TfrmMain form(platform);
    form.FormShow();
    EXPECT_EQ(form.mKomunikaty.Lines, c.findings);
    EXPECT_EQ(form.lKom.Caption, c.lKom);
    EXPECT_TRUE(windows.shownBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PortHolders, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
});

// A server started by hand as an application is the server the discovery
// found through its window; another such program beside a running service is not.
TEST(PortHoldersOfApplications, TheServerWindowsProgramIsTheFoundServer) {
    SimulatedWindows windows;
    const PortCase c{"", false, std::vector<Listener>{{3050, {4321, "FBSERVER.EXE", {}}}}, {}, {}, ""};
    Prepare(windows, c);
    windows.topLevelWindows.insert({"fb_Server", "FireBird Server"});
    Platform platform = windows.platform();
    TfrmMain form(platform);
    form.FormShow();
    EXPECT_EQ(form.mKomunikaty.Lines, Lines{Healthy});

    RunFirebird(windows);
    form.RefreshStatus();
    EXPECT_EQ(form.mKomunikaty.Lines,
              (Lines{"Port 3050 jest zajęty przez program FBSERVER.EXE (PID 4321).", NotListening}));
}
}  // namespace
