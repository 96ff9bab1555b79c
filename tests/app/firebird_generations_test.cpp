// Every Firebird generation a workstation may hold, laid out as its own kit
// lays it out: what the window says of it, what the main button does with
// it, and what the program refuses to do over it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "installer/installer.h"
#include "server/firebird_layout.h"
#include "server/udf_access.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;

enum class ServerRunAs { Service, Application, Stopped };

struct Generation {
    const char* name;
    const char* folder;
    const char* version;
    bool rootLayout;   // firebird.exe in the root folder (3.0+)
    bool classic;      // a 2.x classic server (bin\fb_inet_server.exe)
    const char* conf;  // firebird.conf of a 3.0+ kit
};

// firebird.conf as the kits ship it, cut to the lines that matter here, and
// opened to the maker's 2.5 applications: what these tests look at is the
// layout, not the server's welcome of older clients.
const char* Conf30 =
    "# Firebird configuration file\r\n#UdfAccess = Restrict UDF\r\n#WireCrypt = Required\r\nWireCrypt = Enabled\r\n"
    "AuthServer = Srp, Legacy_Auth\r\nUserManager = Srp, Legacy_UserManager\r\n";
const char* Conf40Allowing =
    "#UdfAccess = None\nUdfAccess = Restrict UDF\nWireCrypt = Enabled\nAuthServer = Srp256, Legacy_Auth\n"
    "UserManager = Srp, Legacy_UserManager\nDataTypeCompatibility = 2.5\n";

// The lines that let 2.5 clients in, for the tests that change UdfAccess.
const char* OpenToOlderClients =
    "WireCrypt = Enabled\nAuthServer = Srp256, Legacy_Auth\nUserManager = Srp, Legacy_UserManager\n"
    "DataTypeCompatibility = 2.5\n";

const Generation Generations[] = {
    {"2.1 SuperServer", "C:\\Program Files\\Firebird\\Firebird_2_1", "2.1.7.18553", false, false, nullptr},
    {"2.5 SuperServer", "C:\\Program Files\\Firebird\\Firebird_2_5", "2.5.9.27139", false, false, nullptr},
    {"2.5 Classic", "C:\\Program Files\\Firebird\\Firebird_2_5", "2.5.9.27139", false, true, nullptr},
    {"3.0", "C:\\Program Files\\Firebird\\Firebird_3_0", "3.0.10.33601", true, false, Conf30},
    {"4.0", "C:\\Program Files\\Firebird\\Firebird_4_0", "4.0.5.3140", true, false, Conf40Allowing},
    {"5.0", "C:\\Program Files\\Firebird\\Firebird_5_0", "5.0.1.1469", true, false, Conf40Allowing},
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The folder as the generation's installer leaves it, with the maker's UDF
// libraries in place and a system gds32.dll of the server's version.
void Install(SimulatedWindows& w, const Generation& g) {
    const std::string root = std::string(g.folder) + "\\";
    w.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", g.folder);
    w.AddDirectory(g.folder);
    std::string server;
    if (g.rootLayout) {
        server = root + "firebird.exe";
        for (const char* file : {"firebird.exe", "fbguard.exe", "fbclient.dll", "instsvc.exe"}) w.AddFile(root + file);
        w.AddFileInFolders(root + "firebird.conf", Bytes(g.conf));
        w.SetProductVersion(root + "fbclient.dll", g.version);
    } else {
        w.AddDirectory(root + "bin");
        server = root + (g.classic ? "bin\\fb_inet_server.exe" : "bin\\FBServer.EXE");
        for (const char* file : {"bin\\FBGuard.EXE", "bin\\fbclient.dll"}) w.AddFile(root + file);
        w.AddFile(server);
        w.SetProductVersion(root + "bin\\fbclient.dll", g.version);
    }
    w.SetProductVersion(server, g.version);
    const std::string udf = root + (g.rootLayout ? "UDF\\" : "udf\\");
    w.AddDirectory(udf.substr(0, udf.size() - 1));
    for (const char* library : {"ilva_udf.dll", "welna_udf.dll", "ib_udf.dll", "zbior.dll"}) w.AddFile(udf + library);
    ClientLibrary(w, g.version);
}

void Start(SimulatedWindows& w, ServerRunAs run) {
    if (run == ServerRunAs::Service) RunFirebird(w);
    // Every generation's server window: class FB_Server, title "Firebird Server".
    if (run == ServerRunAs::Application) w.topLevelWindows.insert({"fb_Server", "FireBird Server"});
}

const char* RunName(ServerRunAs run) { return run == ServerRunAs::Service ? "service" : run == ServerRunAs::Application ? "application" : "stopped"; }

struct Window {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    std::unique_ptr<TfrmMain> form;

    explicit Window(const Generation& g, ServerRunAs run) {
        EmbedPayloads(windows);
        windows.firewallEnabledFlag = -1;
        windows.openPorts = {{6, 3050}};
        Install(windows, g);
        Start(windows, run);
        form = std::make_unique<TfrmMain>(platform);
        form->FormShow();
    }
};
}  // namespace

TEST(FirebirdLayout, EachFolderIsDescribedByTheRowOfItsGeneration) {
    for (const Generation& g : Generations) {
        SCOPED_TRACE(g.name);
        SimulatedWindows w;
        Install(w, g);
        const FirebirdLayout layout = FirebirdLayoutOf(w, g.folder);
        EXPECT_EQ(layout.rootFolder(), g.rootLayout);
        EXPECT_EQ(layout.classic, g.classic);
        EXPECT_TRUE(layout.serverFound);
        const std::string root = std::string(g.folder) + "\\";
        EXPECT_EQ(layout.serverExecutable,
                  root + (g.rootLayout ? "firebird.exe" : g.classic ? "bin\\fb_inet_server.exe" : "bin\\FBServer.EXE"));
        EXPECT_EQ(layout.Path(layout.row->clientLibrary), root + (g.rootLayout ? "fbclient.dll" : "bin\\fbclient.dll"));
        EXPECT_EQ(GenerationText(g.version), std::string("Firebird ") + std::string(g.version).substr(0, 3));
    }
}

TEST(FirebirdLayout, AFolderWithNoServerIsDescribedAsTheBinLayout) {
    SimulatedWindows w;
    w.AddDirectory("C:\\FB");
    const FirebirdLayout none = FirebirdLayoutOf(w, "C:\\FB");
    EXPECT_FALSE(none.rootFolder());
    EXPECT_FALSE(none.serverFound);
    EXPECT_EQ(none.serverExecutable, "C:\\FB\\bin\\FBServer.EXE");
    EXPECT_FALSE(FirebirdLayoutOf(w, "").serverFound);
    // Both layouts in one folder: the bin\ server is the one the Parts know.
    w.AddFile("C:\\FB\\firebird.exe");
    w.AddFile("C:\\FB\\bin\\FBServer.EXE");
    EXPECT_FALSE(FirebirdLayoutOf(w, "C:\\FB").rootFolder());
}

// The window of each generation, run as a service, as an application and
// stopped: never a "Brak pliku" box, never "nie jest zainstalowany".
TEST(FirebirdGenerations, TheWindowSaysTheSameOfEveryGeneration) {
    for (const Generation& g : Generations)
        for (ServerRunAs run : {ServerRunAs::Service, ServerRunAs::Application, ServerRunAs::Stopped}) {
            SCOPED_TRACE(std::string(g.name) + ", " + RunName(run));
            Window w(g, run);
            TfrmMain& f = *w.form;
            const bool runs = run != ServerRunAs::Stopped;
            EXPECT_EQ(f.lFB.Caption, runs ? "włączony" : "wyłączony");
            EXPECT_EQ(f.lFB.FontColor, runs ? clGreen : clGray);
            EXPECT_EQ(f.lFBVersion.Caption, std::string("Wersja: ") + g.version);
            EXPECT_EQ(f.lgds32.Caption, g.version);
            EXPECT_EQ(f.lgds32.FontColor, clGreen);
            const Lines expected = {runs ? "Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."
                                         : "Serwer Firebird jest zainstalowany ale nie jest uruchomiony."};
            EXPECT_EQ(f.mKomunikaty.Lines, expected);
            EXPECT_EQ(f.lKom.Caption, runs ? "OK" : "Problem z konfiguracją");
            EXPECT_TRUE(w.windows.shownBoxes.empty());
            EXPECT_EQ(f.LastDiagnosis()->facts.firebird.layout, g.rootLayout ? "3.0+" : "2.x");
            EXPECT_TRUE(f.LastDiagnosis()->facts.firebird.installed);
        }
}

TEST(FirebirdGenerations, AMissingServerOfTheRootLayoutIsNamedAsTheBinOneWas) {
    const Generation& g30 = Generations[3];
    Window w(g30, ServerRunAs::Stopped);
    w.windows.RemoveFile(std::string(g30.folder) + "\\firebird.exe");
    w.form->RefreshStatus();
    ASSERT_EQ(w.windows.shownBoxes.size(), 1u);
    EXPECT_EQ(w.windows.shownBoxes[0].text, "Brak pliku:\r" + std::string(g30.folder) + "\\bin\\FBServer.EXE");
}

TEST(UdfAccessSetting, ReadAsTheServerReadsIt) {
    struct Case {
        const char* name;
        std::string conf;
        int major;
        UdfAccess::Kind kind;
        bool fromDefault;
        bool udfAllowed;
    } cases[] = {
        {"3.0 as shipped", Conf30, 3, UdfAccess::Kind::Restrict, true, true},
        {"4.0 as shipped", "#UdfAccess = None\n", 4, UdfAccess::Kind::None, true, false},
        {"4.0 opened", Conf40Allowing, 4, UdfAccess::Kind::Restrict, false, true},
        {"last line counts", "UdfAccess = Full\nudfaccess=None # closed again\n", 3, UdfAccess::Kind::None, false, false},
        {"another tree only", "UdfAccess = Restrict C:\\Udf;D:\\x\n", 3, UdfAccess::Kind::Restrict, false, false},
        {"the folder among trees", "UdfAccess = Restrict C:\\Udf ; udf\\\n", 4, UdfAccess::Kind::Restrict, false, true},
        {"a tree above it", "UdfAccess = Restrict C:/FB", 5, UdfAccess::Kind::Restrict, false, true},
        {"full, BOM, no newline", "\xEF\xBB\xBFUDFACCESS = full", 4, UdfAccess::Kind::Full, false, true},
        {"a word the server does not know", "UdfAccess = Restricted UDF\n", 3, UdfAccess::Kind::None, false, false},
        {"a longer key is another key", "UdfAccessMode = Full\n", 4, UdfAccess::Kind::None, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UdfAccess access = ReadUdfAccess(c.conf, c.major);
        EXPECT_EQ(access.kind, c.kind);
        EXPECT_EQ(access.fromDefault, c.fromDefault);
        EXPECT_EQ(UdfFolderAllowed(access, "C:\\FB\\", "C:\\FB\\UDF\\"), c.udfAllowed);
    }
}

// 4.0 and 5.0 load no UDF library unless firebird.conf says so: nothing is
// written there, and the finding names the setting.
TEST(FirebirdGenerations, UdfLibrariesGoOnlyWhereTheServerLoadsThem) {
    for (const Generation& g : {Generations[3], Generations[4], Generations[5]}) {
        SCOPED_TRACE(g.name);
        Generation shipped = g;
        const std::string conf = "#UdfAccess = None\n" + std::string(OpenToOlderClients);
        shipped.conf = conf.c_str();
        Window w(shipped, ServerRunAs::Service);
        const std::string udf = std::string(g.folder) + "\\UDF\\";
        w.windows.RemoveFile(udf + "zbior.dll");
        w.form->RefreshStatus();
        const bool loads = std::string(g.name) == "3.0";  // its default is "Restrict UDF"
        EXPECT_EQ(w.windows.FileExists(udf + "zbior.dll"), loads);
        const auto codes = w.form->LastDiagnosis()->FindingCodeNames();
        if (loads) {
            EXPECT_EQ(w.form->lKom.Caption, "OK");
            continue;
        }
        ASSERT_EQ(codes, std::vector<std::string>{"UdfLibrariesNotLoaded"});
        EXPECT_EQ(w.form->mKomunikaty.Lines[0],
                  "Serwer Firebird nie wczytuje bibliotek UDF z katalogu " + udf +
                      " (UdfAccess nie jest ustawione w pliku firebird.conf, a ta wersja serwera przyjmuje wtedy "
                      "None), więc biblioteki ilva_udf.dll, welna_udf.dll i zbior.dll nie zostały zapisane. Aby "
                      "programy mogły z nich korzystać, należy ustawić UdfAccess = Restrict UDF.");
    }
    // An explicit None is named as it stands.
    Generation closed = Generations[3];
    const std::string closedConf = "UdfAccess = None\r\n" + std::string(OpenToOlderClients);
    closed.conf = closedConf.c_str();
    Window w(closed, ServerRunAs::Service);
    EXPECT_NE(w.form->mKomunikaty.Lines[0].find("(ustawienie UdfAccess = None w pliku firebird.conf)"),
              std::string::npos);
}

TEST(FirebirdGenerations, MissingUdfLibrariesAreWrittenIntoTheUdfFolderOfTheLayout) {
    Window w(Generations[4], ServerRunAs::Service);
    const std::string udf = std::string(Generations[4].folder) + "\\UDF\\";
    w.windows.RemoveFile(udf + "ilva_udf.dll");
    w.form->RefreshStatus();
    EXPECT_TRUE(w.windows.FileExists(udf + "ilva_udf.dll"));
    EXPECT_EQ(w.form->lKom.Caption, "OK");
}

// The main button on a stopped 3.0+ server: the question to start it, and
// the services its own instsvc makes, never the installer.
TEST(FirebirdGenerations, TheMainButtonStartsAStoppedServerOfEveryGeneration) {
    for (const Generation& g : Generations) {
        if (g.classic) continue;  // the Parts' switch runs FBServer.EXE; a classic kit has none
        SCOPED_TRACE(g.name);
        Window w(g, ServerRunAs::Stopped);
        w.windows.serviceStartsAlso[FirebirdGuardian] = FirebirdServer;
        w.windows.boxAnswers = {mb::IdYes};
        w.form->btnZatwierdzClick();
        ASSERT_FALSE(w.windows.shownBoxes.empty());
        EXPECT_EQ(w.windows.shownBoxes[0].text,
                  "Należy uruchomić serwer Firebird.\rProgram dokona próby uruchomienia.\rCzy kontynuować?");
        EXPECT_EQ(w.windows.services[FirebirdServer].state, ServiceState::Running);
        EXPECT_EQ(w.windows.services.count(FirebirdGuardian), g.rootLayout ? 0u : 1u);
        const auto& server = w.windows.serviceConfigs.at(FirebirdServer);
        if (g.rootLayout) {
            EXPECT_EQ(server.commandLine, "\"" + std::string(g.folder) + "\\firebird.exe\" -s DefaultInstance");
            EXPECT_EQ(server.displayName, "Firebird Server - DefaultInstance");
            EXPECT_EQ(server.startType, 2u);
            EXPECT_EQ(server.type, 16u);
        } else {
            EXPECT_EQ(server.commandLine, "\"" + std::string(g.folder) + "\\Bin\\FBServer.EXE\" -s -g");
            EXPECT_EQ(server.type, 272u);
        }
        EXPECT_EQ(w.windows.startedPrograms.size(), 0u);
        w.form->RefreshStatus();
        EXPECT_EQ(w.form->lKom.Caption, "OK");
    }
}

// A 3.0+ server that had its guardian keeps it: guardian automatic, server on demand.
TEST(FirebirdGenerations, AGuardianIsKeptOnlyWhereTheServerHadOne) {
    const Generation& g = Generations[4];
    Window w(g, ServerRunAs::Stopped);
    const std::string root = std::string(g.folder) + "\\";
    AddService(w.windows, FirebirdGuardian, "\"" + root + "fbguard.exe\" -s DefaultInstance", 2, ServiceState::Stopped);
    AddService(w.windows, FirebirdServer, "\"" + root + "firebird.exe\" -s DefaultInstance", 3, ServiceState::Stopped);
    w.windows.serviceStartsAlso[FirebirdGuardian] = FirebirdServer;
    w.windows.boxAnswers = {mb::IdYes};
    w.form->btnZatwierdzClick();
    const auto& guardian = w.windows.serviceConfigs.at(FirebirdGuardian);
    const auto& server = w.windows.serviceConfigs.at(FirebirdServer);
    EXPECT_EQ(guardian.commandLine, "\"" + root + "fbguard.exe\" -s DefaultInstance");
    EXPECT_EQ(guardian.displayName, "Firebird Guardian - DefaultInstance");
    EXPECT_EQ(guardian.startType, 2u);
    EXPECT_EQ(server.startType, 3u);
    EXPECT_EQ(w.windows.services[FirebirdGuardian].state, ServiceState::Running);
    EXPECT_EQ(w.windows.services[FirebirdServer].state, ServiceState::Running);
}

// From InterBase to a 3.0 folder: InterBase's services go, the 3.0 server's
// own service comes, and the checks before any stop look for firebird.exe.
TEST(FirebirdGenerations, TheSwitchFromInterBaseMakesTheServicesOfTheNewLayout) {
    const Generation& g = Generations[3];
    SimulatedWindows w;
    Platform p = w.platform();
    EmbedPayloads(w);
    w.firewallEnabledFlag = -1;
    w.openPorts = {{6, 3050}};
    Install(w, g);
    RunInterBaseServices(w);
    ClientLibrary(w, "6.0.2.0");
    TfrmMain f(p);
    f.FormShow();
    w.boxAnswers = {mb::IdYes, mb::IdYes};
    f.btnZatwierdzClick();
    EXPECT_FALSE(w.services.count(InterBaseServer));
    EXPECT_FALSE(w.services.count(InterBaseGuardian));
    EXPECT_FALSE(w.services.count(FirebirdGuardian));
    EXPECT_EQ(w.serviceConfigs.at(FirebirdServer).commandLine,
              "\"" + std::string(g.folder) + "\\firebird.exe\" -s DefaultInstance");
    EXPECT_EQ(w.services[FirebirdServer].state, ServiceState::Running);
    // The client library was InterBase's: the 3.0 root's fbclient.dll took its place.
    EXPECT_NE(std::find(w.calls.begin(), w.calls.end(),
                        "CopyFile " + std::string(g.folder) + "\\fbclient.dll " + w.systemDirectory + "\\gds32.dll"),
              w.calls.end());

    // Without firebird.exe nothing is stopped.
    SimulatedWindows w2;
    Platform p2 = w2.platform();
    EmbedPayloads(w2);
    Install(w2, g);
    RunInterBaseServices(w2);
    w2.RemoveFile(std::string(g.folder) + "\\firebird.exe");
    w2.AddFile(std::string(g.folder) + "\\fbguard.exe");
    TfrmMain f2(p2);
    w2.boxAnswers = {mb::IdYes};
    f2.cbSerwer.ItemIndex = 1;
    f2.edPath.Text = g.folder;
    EXPECT_THROW(f2.SwitchServer(true), std::exception);
    EXPECT_EQ(w2.services[InterBaseServer].state, ServiceState::Running);
}

TEST(FirebirdGenerations, TheInstallerIsRefusedOverANewerServerInEveryWay) {
    for (const Generation& g : {Generations[3], Generations[4], Generations[5]}) {
        SCOPED_TRACE(g.name);
        Window w(g, ServerRunAs::Stopped);
        w.windows.shownBoxes.clear();
        try {
            w.form->rUtlClick();
            ADD_FAILURE() << "the installer was not refused";
        } catch (const InstallerError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("nowszy serwer " + GenerationText(g.version) + " (wersja " + g.version + ")"),
                      std::string::npos)
                << text;
        }
        EXPECT_TRUE(w.windows.shownBoxes.empty());  // not even the repair question
        EXPECT_TRUE(w.windows.startedPrograms.empty());
    }
    // A 2.x server is left to the installer as before.
    Window old(Generations[1], ServerRunAs::Stopped);
    EXPECT_NO_THROW(old.form->RefuseInstallerOverNewerServer());
}

// fbclient.dll of 3.0+ needs the run-time libraries its kit lays beside it;
// copied alone into the system folder it could not load, so it is not.
TEST(FirebirdGenerations, AClientLibraryThatCouldNotLoadThereIsNotCopied) {
    const Generation& g = Generations[4];
    Window w(g, ServerRunAs::Service);
    const std::string root = std::string(g.folder) + "\\";
    w.windows.AddFile(root + "vcruntime140.dll");
    w.windows.AddFile(root + "msvcp140.dll");
    w.windows.calls.clear();
    w.form->btnCopyClick();
    ASSERT_EQ(w.windows.shownBoxes.size(), 1u);
    EXPECT_EQ(w.windows.shownBoxes[0].caption, "Uwaga");
    EXPECT_EQ(w.windows.shownBoxes[0].text,
              "Nie skopiowano pliku " + root + "fbclient.dll jako gds32.dll: ta biblioteka potrzebuje bibliotek "
              "vcruntime140.dll, msvcp140.dll, których nie ma w katalogu systemowym " + w.windows.systemDirectory +
              ", więc programy nie mogłyby jej wczytać.\rNależy zainstalować pakiet Microsoft Visual C++ "
              "Redistributable (x86), z którego pochodzą, albo klienta Firebird jego własnym instalatorem.");
    EXPECT_TRUE(std::none_of(w.windows.calls.begin(), w.windows.calls.end(),
                             [](const std::string& c) { return c.starts_with("CopyFile"); }));

    // With the run time in the system folder the copy goes ahead.
    w.windows.AddFile(w.windows.systemDirectory + "\\vcruntime140.dll");
    w.windows.AddFile(w.windows.systemDirectory + "\\msvcp140.dll");
    w.windows.shownBoxes.clear();
    w.form->btnCopyClick();
    EXPECT_TRUE(w.windows.shownBoxes.empty());
    EXPECT_NE(std::find(w.windows.calls.begin(), w.windows.calls.end(),
                        "CopyFile " + root + "fbclient.dll " + w.windows.systemDirectory + "\\gds32.dll"),
              w.windows.calls.end());
}

// Under WOW64 (this program is 32-bit) a 64-bit kit's 32-bit client is the one
// 32-bit programs can load: WOW64\fbclient.dll; the 2.x row is left as it was.
TEST(FirebirdGenerations, UnderWow64TheKitsThirtyTwoBitClientIsCopied) {
    const Generation& g = Generations[3];
    Window w(g, ServerRunAs::Service);
    const std::string root = std::string(g.folder) + "\\";
    w.windows.wow64 = Wow64Answer::Yes;
    w.windows.AddFile(root + "WOW64\\fbclient.dll");
    w.windows.calls.clear();
    w.form->btnCopyClick();
    EXPECT_NE(std::find(w.windows.calls.begin(), w.windows.calls.end(),
                        "CopyFile " + root + "WOW64\\fbclient.dll " + w.windows.systemDirectory + "\\gds32.dll"),
              w.windows.calls.end());
}
