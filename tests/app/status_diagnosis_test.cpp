#include <gtest/gtest.h>

#include "app/uMain.h"
#include "platform/errors.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;
const std::string MismatchAdvice =
    " Programy mogą działać nieprawidłowo! Należy uaktualnić plik gds32.dll w katalogu C:\\Windows\\SYSTEM32\\";

struct Diagnosis : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    std::unique_ptr<TfrmMain> form;

    void SetUp() override {
        EmbedPayloads(windows);
        windows.firewallEnabledFlag = -1;
        windows.openPorts = {{6, 3050}};
    }
    // The window as FormShow leaves it: folder from the registry, two runs.
    TfrmMain& Show() {
        form = std::make_unique<TfrmMain>(platform);
        form->FormShow();
        return *form;
    }
};

TEST_F(Diagnosis, UsualSituations) {
    struct Case {
        const char* name;
        void (*prepare)(SimulatedWindows&);
        std::string lIB, lFB;
        TColor lIBColor, lFBColor;
        std::string lgds32;
        TColor lgds32Color;
        Lines findings;
        std::string lKom;
    } cases[] = {
        {"Firebird runs, same client library",
         [](SimulatedWindows& w) { InstallFirebird(w); RunFirebird(w); ClientLibrary(w, ServerVersion); },
         "wyłączony", "włączony", clGray, clGreen, ServerVersion, clGreen,
         {"Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."}, "OK"},
        {"Firebird runs, other client library",
         [](SimulatedWindows& w) { InstallFirebird(w); RunFirebird(w); ClientLibrary(w, "6.0.2.0"); },
         "wyłączony", "włączony", clGray, clGreen, "6.0.2.0", clRed,
         {"Wykryto niezgodność wersji serwera (2.5.1.26351) i biblioteki gds32.dll (6.0.2.0)" + MismatchAdvice},
         "Problem z konfiguracją"},
        {"Firebird installed, stopped",
         [](SimulatedWindows& w) { InstallFirebird(w); ClientLibrary(w, ServerVersion); },
         "wyłączony", "wyłączony", clGray, clGray, ServerVersion, clGreen,
         {"Serwer Firebird jest zainstalowany ale nie jest uruchomiony."}, "Problem z konfiguracją"},
        {"Both run, two processors",
         [](SimulatedWindows& w) {
             InstallFirebird(w); RunFirebird(w); RunInterBase(w); ClientLibrary(w, ServerVersion);
             w.processors = 2;
         },
         "włączony", "włączony", clRed, clGreen, ServerVersion, clGreen,
         {"Na komputerze wieloprocesorowym/HT należy pracować na serwerze Firebird",
          // InterBase's server is neither in the Firebird folder nor in a
          // registry folder of its own: no version, so no mismatch line.
          "Aktualnie działają jednocześnie InterBase i Firebird. Może to być przyczyną złego działania programów.",
          "Naciśnij przycisk zatwierdź aby wyłączyć serwer Interbase."},
         "Problem z konfiguracją"},
        {"Nothing installed, client library loads",
         [](SimulatedWindows& w) { ClientLibrary(w, "2.5.0.1"); },
         "wyłączony", "wyłączony", clGray, clGray, "2.5.0.1", clGreen,
         {"Serwer Firebird nie jest zainstalowany.", "Komputer może pracować jako \"Klient\"."},
         "Problem z konfiguracją"},
        {"Nothing installed, client library missing", [](SimulatedWindows&) {},
         "wyłączony", "wyłączony", clGray, clGray, "brak pliku !!!", clRed,
         {"Nie można wczytać biblioteki gds32.dll", "Należy zainstalować serwer Firebird",
          "Aktualnie serwer Firebird nie jest zainstalowany.",
          "Należy zainstalować wersję \"Pełną\" lub \"Klient\".",
          "Jeśli pracujesz na jednym komputerze zainstaluj serwer z domyślnymi ustawieniami."},
         "Problem z konfiguracją"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        EmbedPayloads(w);
        c.prepare(w);
        TfrmMain f(p);
        f.FormShow();
        EXPECT_EQ(f.lIB.Caption, c.lIB);
        EXPECT_EQ(f.lIB.FontColor, c.lIBColor);
        EXPECT_EQ(f.lFB.Caption, c.lFB);
        EXPECT_EQ(f.lFB.FontColor, c.lFBColor);
        EXPECT_EQ(f.lgds32.Caption, c.lgds32);
        EXPECT_EQ(f.lgds32.FontColor, c.lgds32Color);
        EXPECT_EQ(f.mKomunikaty.Lines, c.findings);
        EXPECT_EQ(f.lKom.Caption, c.lKom);
        EXPECT_EQ(f.lKom.FontColor, c.lKom == "OK" ? clGreen : clRed);
        EXPECT_TRUE(w.shownBoxes.empty());
    }
}

TEST_F(Diagnosis, ServerVersionLabelAndRedLibraryOnlyForAKnownServerVersion) {
    InstallFirebird(windows);
    ClientLibrary(windows, "2.1.0");
    TfrmMain& f = Show();
    EXPECT_EQ(f.lFBVersion.Caption, "Wersja: 2.5.1.26351");
    EXPECT_EQ(f.lIBVersion.Caption, "");
    EXPECT_EQ(f.lgds32.FontColor, clRed);

    windows.SetVersionResource(FirebirdDir + "\\bin\\FBServer.EXE", {});
    f.RefreshStatus();
    EXPECT_EQ(f.lFBVersion.Caption, "");
    EXPECT_EQ(f.lgds32.FontColor, clGreen);
}

TEST_F(Diagnosis, MissingClientLibrary) {
    InstallFirebird(windows);
    RunFirebird(windows);
    TfrmMain& f = Show();
    EXPECT_TRUE(f.btnCopy.Visible);
    EXPECT_FALSE(f.edPath.Enabled);
    EXPECT_FALSE(f.cbSerwer.Enabled);
    EXPECT_EQ(f.lgds32.Caption, "brak pliku !!!");
    EXPECT_EQ(f.mKomunikaty.Lines.front(), "Nie można wczytać biblioteki gds32.dll");

    windows.services.clear();
    f.RefreshStatus();
    EXPECT_FALSE(f.btnCopy.Visible);
    EXPECT_EQ(f.mKomunikaty.Lines[1], "Należy zainstalować serwer Firebird");

    ClientLibrary(windows, ServerVersion);
    f.RefreshStatus();
    EXPECT_TRUE(f.edPath.Enabled);
    EXPECT_TRUE(f.cbSerwer.Enabled);
}

TEST_F(Diagnosis, EmptyOrBlankPathIsNoFolderAndShowsNoPathMessage) {
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    for (const std::string path : {"", "   ", " \t"}) {
        SCOPED_TRACE("[" + path + "]");
        TfrmMain f(platform);
        f.edPath.Text = path;
        f.RefreshStatus();
        EXPECT_EQ(f.edPath.FontColor, clRed);
        EXPECT_TRUE(windows.shownBoxes.empty());
        for (const auto& call : windows.calls) EXPECT_FALSE(call.starts_with("WriteFile")) << call;
    }
}

TEST_F(Diagnosis, MissingFolderWhileFirebirdRunsIsReportedAtEveryRun) {
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    TfrmMain f(platform);
    f.edPath.Text = "D:\\Nie ma";
    f.RefreshStatus();
    f.TimerTimer();
    ASSERT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_EQ(windows.shownBoxes[0].text,
              "Domyślna ścieżka do katalogu serwera nie istnieje.\rZmień ścieżkę do katalogu serwera.");
    EXPECT_EQ(windows.shownBoxes[0].caption, "Błąd");
    EXPECT_EQ(windows.shownBoxes[0].flags, mb::IconError);
    EXPECT_EQ(f.edPath.FontColor, clRed);

    windows.services.clear();  // not running: no message
    f.RefreshStatus();
    EXPECT_EQ(windows.shownBoxes.size(), 2u);
}

TEST_F(Diagnosis, ServerExecutableChoiceAndMissingFile) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, "2.5.2.0");
    windows.AddFile(FirebirdDir + "\\bin\\fb_inet_server.exe");
    windows.SetProductVersion(FirebirdDir + "\\bin\\fb_inet_server.exe", "2.5.2.0");
    TfrmMain& f = Show();
    // Classic: the version comes from fb_inet_server.exe and FBServer.EXE is not required.
    EXPECT_EQ(f.lFBVersion.Caption, "Wersja: 2.5.2.0");
    EXPECT_EQ(f.lKom.Caption, "OK");
    windows.AddFile(FirebirdDir + "\\bin\\FBServer.EXE");  // still present; now remove both
    SimulatedWindows bare;
    Platform p = bare.platform();
    EmbedPayloads(bare);
    bare.AddDirectory("C:\\FB");
    bare.AddDirectory("C:\\FB\\udf");
    TfrmMain g(p);
    g.edPath.Text = "C:\\FB";
    g.RefreshStatus();
    ASSERT_EQ(bare.shownBoxes.size(), 1u);
    EXPECT_EQ(bare.shownBoxes[0].text, "Brak pliku:\rC:\\FB\\bin\\FBServer.EXE");
    EXPECT_EQ(g.lFBVersion.Caption, "");
}

TEST_F(Diagnosis, UdfLibrariesMissingAreWrittenByteForByteAndPresentOnesAreLeftAlone) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    const std::string udf = FirebirdDir + "\\udf\\";
    windows.RemoveFile(udf + "welna_udf.dll");
    windows.RemoveFile(udf + "zbior.dll");
    // ilva_udf.dll is present with zero length: untouched.
    TfrmMain& f = Show();
    EXPECT_EQ(windows.FileContents(udf + "welna_udf.dll"), Payload("welna_udf"));
    EXPECT_EQ(windows.FileContents(udf + "zbior.dll"), Payload("zbior"));
    EXPECT_EQ(windows.FileContents(udf + "ilva_udf.dll"), std::vector<std::uint8_t>{});
    EXPECT_FALSE(windows.FileExists(udf + "zbior.dll.tmp"));
    EXPECT_EQ(f.lKom.Caption, "OK");

    windows.RemoveFile(udf + "ilva_udf.dll");
    f.TimerTimer();
    EXPECT_EQ(windows.FileContents(udf + "ilva_udf.dll"), Payload("ilva_udf"));
}

TEST_F(Diagnosis, MissingServerUdfLibraryIsOnlyReported) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    windows.RemoveFile(FirebirdDir + "\\udf\\ib_udf.dll");
    TfrmMain& f = Show();
    EXPECT_EQ(f.mKomunikaty.Lines, Lines{"Brak bibioteki UDF o nazwie ib_udf.dll"});
    EXPECT_EQ(f.lKom.Caption, "Problem z konfiguracją");
    EXPECT_FALSE(windows.FileExists(FirebirdDir + "\\udf\\ib_udf.dll"));
}

TEST_F(Diagnosis, FailedUdfWriteLeavesNoLibraryUnderItsNameAndStopsTheRun) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    TfrmMain& f = Show();
    ASSERT_EQ(f.lKom.Caption, "OK");

    const std::string welna = FirebirdDir + "\\udf\\welna_udf.dll";
    windows.RemoveFile(welna);
    windows.RemoveFile(FirebirdDir + "\\udf\\ib_udf.dll");
    windows.failingWrites.insert("c:\\program files\\firebird\\firebird_2_5\\udf\\welna_udf.dll.tmp");
    f.lZapora.Caption = "before";
    EXPECT_THROW(f.RefreshStatus(), PlatformError);
    EXPECT_FALSE(windows.FileExists(welna));
    EXPECT_FALSE(windows.FileExists(welna + ".tmp"));
    EXPECT_EQ(f.lKom.Caption, "OK");         // the verdict of the previous run stays
    EXPECT_EQ(f.lZapora.Caption, "before");  // the firewall step was not reached
    EXPECT_TRUE(f.mKomunikaty.Lines.empty());

    windows.failingWrites.clear();
    f.RefreshStatus();
    EXPECT_EQ(windows.FileContents(welna), Payload("welna_udf"));
}

TEST_F(Diagnosis, MissingUdfFolderRaisesWithTheFileName) {
    InstallFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    SimulatedWindows w;
    Platform p = w.platform();
    EmbedPayloads(w);
    w.AddDirectory("C:\\FB");
    TfrmMain f(p);
    f.edPath.Text = "C:\\FB";
    try {
        f.RefreshStatus();
        FAIL() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("C:\\FB\\udf\\ilva_udf.dll"), std::string::npos) << e.what();
    }
}

TEST_F(Diagnosis, FirewallRows) {
    struct Case {
        const char* name;
        OsVersion os;
        std::int16_t enabled;
        bool portOpen;
        bool firebirdRuns;
        std::string zapora;
        TColor zaporaColor;
        std::string info;
        TColor infoColor;
        bool portButton;
    } cases[] = {
        {"on, open", {2, 5, 1}, -1, true, false, "Aktywna", clGreen, "Port 3050 jest otwarty.", clGreen, false},
        {"on, open, FB", {2, 6, 1}, 1, true, true, "Aktywna", clGreen, "Port 3050 jest otwarty.", clGreen, false},
        {"on, blocked, FB", {2, 6, 1}, -1, false, true, "Aktywna", clGreen, "Port 3050 jest blokowany.", clRed, true},
        {"on, blocked", {2, 6, 1}, -1, false, false, "Aktywna", clGreen, "Port 3050 jest blokowany.", clWindowText,
         true},
        {"off, open", {2, 6, 1}, 0, true, true, "Wyłączona", clWindowText, "Port 3050 jest otwarty.", clGray, false},
        {"off, blocked", {2, 6, 1}, 0, false, true, "Wyłączona", clWindowText, "Port 3050 jest blokowany.", clGray,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        w.osVersion = c.os;
        w.firewallEnabledFlag = c.enabled;
        w.openPorts = c.portOpen ? std::vector<SimulatedWindows::OpenPort>{{17, 3050}, {6, 3050}}
                                 : std::vector<SimulatedWindows::OpenPort>{{17, 3050}, {6, 3051}};
        if (c.firebirdRuns) RunFirebird(w);
        TfrmMain f(p);
        f.RefreshStatus();
        EXPECT_EQ(f.lZapora.Caption, c.zapora);
        EXPECT_EQ(f.lZapora.FontColor, c.zaporaColor);
        EXPECT_EQ(f.lZaporaInfo.Caption, c.info);
        EXPECT_EQ(f.lZaporaInfo.FontColor, c.infoColor);
        EXPECT_EQ(f.btnPort.Enabled, c.portButton);
        EXPECT_EQ(f.gbZapora.Caption, "Zapora systemu windows");
    }
}

TEST_F(Diagnosis, BeforeXpTheFirewallIsNeverAsked) {
    windows.osVersion = {2, 5, 0};
    TfrmMain f(platform);
    f.lZapora.FontColor = clRed;
    f.RefreshStatus();
    EXPECT_EQ(f.lZapora.Caption, "niedostępna");
    EXPECT_EQ(f.lZapora.FontColor, clRed);  // unchanged
    EXPECT_EQ(f.lZaporaInfo.Caption, "");
    EXPECT_FALSE(f.btnPort.Enabled);
    for (const auto& call : windows.calls) EXPECT_NE(call, "FirewallEnabled");
}

TEST_F(Diagnosis, FirewallQueriesInOrder) {
    auto firewallCalls = [](const SimulatedWindows& w) {
        Lines out;
        bool started = false;
        for (const auto& call : w.calls) {
            started = started || call == "FirewallEnabled";
            if (started && (call == "FirewallEnabled" || call == "OpenPorts" || call.starts_with("QueryStatus Fire")))
                out.push_back(call);
        }
        return out;
    };
    windows.openPorts = {};
    TfrmMain blocked(platform);
    blocked.RefreshStatus();
    // One pass asks each thing once: the firewall's state once, and whether
    // Firebird runs was known before the firewall's turn.
    EXPECT_EQ(firewallCalls(windows), (Lines{"FirewallEnabled", "OpenPorts"}));
    windows.calls.clear();
    windows.openPorts = {{6, 3050}};
    blocked.RefreshStatus();
    EXPECT_EQ(firewallCalls(windows), (Lines{"FirewallEnabled", "OpenPorts"}));
}

TEST_F(Diagnosis, MultiprocessorLineFollowsTheClientLibraryLines) {
    RunInterBase(windows);
    windows.processors = 1;
    TfrmMain f(platform);
    f.RefreshStatus();
    for (const auto& line : f.mKomunikaty.Lines) EXPECT_EQ(line.find("wieloprocesorowym"), std::string::npos);
    windows.processors = 2;
    f.RefreshStatus();
    EXPECT_EQ(f.mKomunikaty.Lines, (Lines{"Nie można wczytać biblioteki gds32.dll", "Należy zainstalować serwer Firebird",
                                          "Na komputerze wieloprocesorowym/HT należy pracować na serwerze Firebird",
                                          "Aktualnie serwer Firebird nie jest zainstalowany.",
                                          "Należy zainstalować wersję \"Pełną\" lub \"Klient\".",
                                          "Jeśli pracujesz na jednym komputerze zainstaluj serwer z domyślnymi ustawieniami."}));
}
}  // namespace

namespace {
// A pass over each usual situation asks the system each thing once, whatever
// the number of steps that need it; the next pass asks afresh.
TEST_F(Diagnosis, OnePassAsksEachThingOnce) {
    const std::vector<void (*)(SimulatedWindows&)> situations = {
        [](SimulatedWindows& w) { InstallFirebird(w); RunFirebird(w); ClientLibrary(w, ServerVersion); },
        [](SimulatedWindows& w) { InstallFirebird(w); ClientLibrary(w, "6.0.2.0"); },
        [](SimulatedWindows& w) { InstallFirebird(w); RunFirebird(w); RunInterBase(w); w.openPorts = {}; },
        [](SimulatedWindows&) {},
    };
    for (std::size_t i = 0; i < situations.size(); ++i) {
        SimulatedWindows w;
        EmbedPayloads(w);
        w.firewallEnabledFlag = -1;
        w.openPorts = {{6, 3050}};
        situations[i](w);
        Platform p = w.platform();
        TfrmMain f(p);
        f.edPath.Text = FirebirdDir;
        for (int pass = 0; pass < 2; ++pass) {
            w.calls.clear();
            f.RefreshStatus();
            std::map<std::string, int> asked;
            for (const auto& call : w.calls)
                if (!call.starts_with("FileExists")) ++asked[call];
            for (const auto& [call, times] : asked) EXPECT_EQ(times, 1) << "situation " << i << ": " << call;
            EXPECT_EQ(asked.count("QueryStatus FirebirdServerDefaultInstance"), 1u) << "situation " << i;
        }
    }
}
}  // namespace

namespace {
std::vector<std::string> VersionReads(const SimulatedWindows& w) {
    std::vector<std::string> reads;
    for (const auto& call : w.calls)
        if (call.starts_with("ReadVersion")) reads.push_back(call);
    return reads;
}

// A version is read again only when its file changed: the same findings from
// the stamps alone, and a new library's version seen at the next pass.
TEST_F(Diagnosis, VersionsAreReadAgainOnlyForFilesThatChanged) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    TfrmMain& f = Show();
    const Lines healthy = f.mKomunikaty.Lines;
    ASSERT_EQ(healthy, (Lines{"Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."}));

    windows.calls.clear();
    f.RefreshStatus();
    EXPECT_EQ(VersionReads(windows), Lines{});
    EXPECT_EQ(f.mKomunikaty.Lines, healthy);
    EXPECT_EQ(f.lgds32.Caption, ServerVersion);

    ClientLibrary(windows, "6.0.2.0");
    windows.calls.clear();
    f.RefreshStatus();
    EXPECT_EQ(VersionReads(windows), Lines{"ReadVersion gds32.dll"});
    EXPECT_EQ(f.lgds32.Caption, "6.0.2.0");
    EXPECT_EQ(f.mKomunikaty.Lines.front(),
              "Wykryto niezgodność wersji serwera (2.5.1.26351) i biblioteki gds32.dll (6.0.2.0)" + MismatchAdvice);
}
}  // namespace
