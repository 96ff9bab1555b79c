// What the window does when a diagnosis fails: boxes never stack, the window
// shows what the steps before a box set, the firewall that cannot be asked is
// a state, and the UDF write error names the library.
#include <gtest/gtest.h>

#include "app/uMain.h"
#include "platform/errors.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;

struct DiagnosisFailures : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain form{platform};
    int ticksInBoxes = 0;

    void SetUp() override {
        EmbedPayloads(windows);
        windows.firewallEnabledFlag = -1;
        windows.openPorts = {{6, 3050}};
        windows.localAddresses = {"198.51.100.7", "198.51.100.8"};
    }

    // As the view runs a handler: an error that escapes goes to the form's
    // error display.
    template <typename Handler>
    void Dispatch(Handler handler) {
        try {
            handler();
        } catch (const std::exception& e) {
            form.ShowHandlerError(e);
        }
    }

    // Every box delivers two timer ticks and a focus change of edPath while it
    // waits, as the modal loop of a real box does; bounded in depth so that
    // stacking boxes would show in the count instead of running forever.
    void TicksArriveInBoxes() {
        windows.whileBoxOpen = [this] {
            if (ticksInBoxes >= 12) return;
            for (int i = 0; i < 2; ++i) {
                ++ticksInBoxes;
                Dispatch([this] { form.TimerTimer(); });
            }
            Dispatch([this] { form.edPathExit(); });
        };
    }
};

TEST_F(DiagnosisFailures, FirewallThatCannotBeAskedIsShownAsUnavailable) {
    struct Case {
        const char* name;
        std::optional<std::string> everyCall, portList;
        std::string shown;
    } cases[] = {
        {"objects missing", "Klasa nie jest zarejestrowana\r\n", std::nullopt, "Klasa nie jest zarejestrowana"},
        {"port list not implemented", std::nullopt, "Not implemented.\r\n", "Not implemented"},
        {"text of two lines", "Usługa nie została uruchomiona.\r\nSprawdź zaporę.\r\n", std::nullopt,
         "Usługa nie została uruchomiona. Sprawdź zaporę"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        EmbedPayloads(w);
        InstallFirebird(w);
        RunFirebird(w);
        ClientLibrary(w, ServerVersion);
        w.firewallError = c.everyCall;
        w.openPortsError = c.portList;
        TfrmMain f(p);
        f.FormShow();
        f.lZapora.FontColor = clGreen;  // as a pass that could still ask left it
        f.TimerTimer();
        EXPECT_TRUE(w.shownBoxes.empty());
        EXPECT_EQ(f.lZapora.Caption, "niedostępna");
        EXPECT_EQ(f.lZapora.FontColor, clWindowText);
        EXPECT_EQ(f.lZaporaInfo.Caption, c.shown);
        EXPECT_EQ(f.lZaporaInfo.FontColor, clWindowText);
        EXPECT_FALSE(f.btnPort.Enabled);
        EXPECT_EQ(f.lKom.Caption, "OK");
        EXPECT_EQ(f.mKomunikaty.Lines, Lines{"Serwer Firebird jest uruchomiony i poprawnie skonfigurowany."});
    }
}

TEST_F(DiagnosisFailures, PathMessagesStillFollowAFirewallThatCannotBeAsked) {
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    windows.firewallError = "Not implemented.";
    form.edPath.Text = "D:\\Nie ma";
    form.RefreshStatus();
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text,
              "Domyślna ścieżka do katalogu serwera nie istnieje.\rZmień ścieżkę do katalogu serwera.");
    EXPECT_EQ(form.lZapora.Caption, "niedostępna");
}

TEST_F(DiagnosisFailures, ShowingWithAFirewallFailingEverywhereRaisesNoBoxAtAll) {
    windows.firewallError = "Not implemented.";
    TicksArriveInBoxes();
    Dispatch([this] { form.FormShow(); });
    for (int tick = 0; tick < 4; ++tick) Dispatch([this] { form.TimerTimer(); });

    EXPECT_TRUE(windows.shownBoxes.empty());
    EXPECT_EQ(form.cbIP.Items, windows.localAddresses);
    EXPECT_EQ(form.cbIP.ItemIndex, 0);
    EXPECT_EQ(form.lZapora.Caption, "niedostępna");
    EXPECT_EQ(form.lZaporaInfo.Caption, "Not implemented");
    EXPECT_EQ(form.lgds32.Caption, "brak pliku !!!");
    EXPECT_EQ(form.lKom.Caption, "Problem z konfiguracją");
    EXPECT_EQ(form.mKomunikaty.Lines.front(), "Nie można wczytać biblioteki gds32.dll");
    EXPECT_FALSE(form.btnCopy.Visible);
}

TEST_F(DiagnosisFailures, RegistryFailureGivesOneBoxWhileTicksArriveAndTheAddressesAreListed) {
    windows.SetRegistryDword(RootKey::LocalMachine, FirebirdKey, "DefaultInstance");
    TicksArriveInBoxes();
    Dispatch([this] { form.FormShow(); });

    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Invalid data type for 'DefaultInstance'");
    EXPECT_EQ(windows.shownBoxes[0].caption, "Ustawnik");
    EXPECT_EQ(ticksInBoxes, 2);  // delivered, and skipped
    EXPECT_EQ(form.cbIP.Items, windows.localAddresses);
    EXPECT_EQ(form.cbIP.ItemIndex, 0);
    EXPECT_FALSE(form.btnCopy.Visible);
    for (const TLabel* label : {&form.lIB, &form.lFB, &form.lgds32, &form.lKom, &form.lZapora, &form.lZaporaInfo})
        EXPECT_EQ(label->Caption, "");
    EXPECT_TRUE(form.mKomunikaty.Lines.empty());
    EXPECT_NE(form.lKom.Caption, "OK");

    // Once the box is closed, the next tick diagnoses again and the error comes back, once.
    windows.whileBoxOpen = nullptr;
    Dispatch([this] { form.TimerTimer(); });
    EXPECT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_FALSE(form.DiagnosisOpen());
}

TEST_F(DiagnosisFailures, TicksInsideAPathMessageAreSkipped) {
    InstallFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    windows.RemoveFile(FirebirdDir + "\\bin\\FBServer.EXE");
    TicksArriveInBoxes();
    Dispatch([this] { form.FormShow(); });
    // Two passes in FormShow, one box each; none of the ticks inside them ran.
    ASSERT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Brak pliku:\r" + FirebirdDir + "\\bin\\FBServer.EXE");
    EXPECT_EQ(ticksInBoxes, 4);
}

TEST_F(DiagnosisFailures, TicksInsideAnotherHandlersBoxStillDiagnose) {
    TicksArriveInBoxes();
    form.edPath.Text = "C:\\Nie ma";
    Dispatch([this] { form.btnCopyClick(); });
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Należy zainstalować serwer Firebird.");
    EXPECT_EQ(form.lKom.Caption, "Problem z konfiguracją");  // a tick inside the box diagnosed
}

TEST_F(DiagnosisFailures, EveryBoxSeesTheStateTheStepsBeforeItSet) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    form.FormShow();
    ASSERT_EQ(form.lKom.Caption, "OK");

    struct Seen {
        std::string lKom, lZapora, lgds32;
        bool copyVisible;
    };
    std::vector<Seen> seen;
    form.OnBeforeMessageBox = [&] {
        windows.calls.push_back("ViewUpdate");
        seen.push_back({form.lKom.Caption, form.lZapora.Caption, form.lgds32.Caption, form.btnCopy.Visible});
    };
    // The next pass finds the server's executable gone and the client library
    // missing: the path message must show with this pass's findings on screen.
    windows.RemoveFile(FirebirdDir + "\\bin\\FBServer.EXE");
    windows.libraryOutcomes.clear();
    windows.firewallEnabledFlag = 0;
    Dispatch([this] { form.TimerTimer(); });
    // Then a UDF library that cannot be written: its error box sees the steps
    // before the write, and the verdict of the pass before.
    windows.RemoveFile(FirebirdDir + "\\udf\\zbior.dll");
    windows.failingWrites.insert("c:\\program files\\firebird\\firebird_2_5\\udf\\zbior.dll.tmp");
    windows.libraryOutcomes["gds32.dll"] = LibraryLoadOutcome::Loaded;
    Dispatch([this] { form.TimerTimer(); });

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].lKom, "Problem z konfiguracją");
    EXPECT_EQ(seen[0].lZapora, "Wyłączona");
    EXPECT_EQ(seen[0].lgds32, "brak pliku !!!");
    EXPECT_TRUE(seen[0].copyVisible);
    EXPECT_EQ(seen[1].lgds32, ServerVersion);
    EXPECT_FALSE(seen[1].copyVisible);
    EXPECT_EQ(seen[1].lKom, "Problem z konfiguracją");  // the previous pass's verdict stays
    for (std::size_t i = 0; i < windows.calls.size(); ++i)
        if (windows.calls[i].starts_with("MessageBox")) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(windows.calls[i - 1], "ViewUpdate") << "box " << i;
        }
}

TEST_F(DiagnosisFailures, UdfWriteErrorNamesTheLibrary) {
    struct Case {
        const char* name;
        bool udfFolder;
        std::string failing;  // folded, as the simulation matches it
        std::string message;
    } cases[] = {
        {"disk full", true, "c:\\fb\\udf\\ilva_udf.dll.tmp",
         "Błąd zapisu pliku \"C:\\FB\\udf\\ilva_udf.dll\". Za mało miejsca na dysku."},
        {"no udf folder", false, "",
         "Nie można utworzyć pliku \"C:\\FB\\udf\\ilva_udf.dll\". System nie może odnaleźć określonej ścieżki."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        EmbedPayloads(w);
        w.AddDirectory("C:\\FB");
        if (c.udfFolder) w.AddDirectory("C:\\FB\\udf");
        if (!c.failing.empty()) w.failingWrites.insert(c.failing);
        TfrmMain f(p);
        f.edPath.Text = "C:\\FB";
        try {
            f.RefreshStatus();
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_FALSE(w.FileExists("C:\\FB\\udf\\ilva_udf.dll.tmp"));
    }
}

TEST_F(DiagnosisFailures, StaleTemporaryFileNeverBlocksTheWrite) {
    InstallFirebird(windows);
    RunFirebird(windows);
    ClientLibrary(windows, ServerVersion);
    const std::string welna = FirebirdDir + "\\udf\\welna_udf.dll";
    const std::string zbior = FirebirdDir + "\\udf\\zbior.dll";
    windows.RemoveFile(welna);
    windows.RemoveFile(zbior);
    windows.AddFile(welna + ".tmp");  // left behind, can be removed
    windows.AddFile(zbior + ".tmp");  // left behind and held open by another program
    windows.LockFile(zbior + ".tmp");
    form.edPath.Text = FirebirdDir;
    form.RefreshStatus();
    EXPECT_EQ(windows.FileContents(welna), Payload("welna_udf"));
    EXPECT_EQ(windows.FileContents(zbior), Payload("zbior"));
    EXPECT_FALSE(windows.FileExists(welna + ".tmp"));
    EXPECT_TRUE(windows.FileExists(zbior + ".tmp"));
    EXPECT_FALSE(windows.FileExists(FirebirdDir + "\\udf\\zbior.dll.1.tmp"));
    EXPECT_EQ(form.lKom.Caption, "OK");
}

TEST_F(DiagnosisFailures, CopyButtonIsHiddenUntilADiagnosisShowsIt) {
    EXPECT_FALSE(form.btnCopy.Visible);
    RunFirebird(windows);
    form.RefreshStatus();
    EXPECT_TRUE(form.btnCopy.Visible);
}
}  // namespace
