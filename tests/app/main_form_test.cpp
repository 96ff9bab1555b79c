#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "diagnosis/diagnosis_reader.h"
#include "netscan/uQelFoNetScan.h"
#include "tests/support/workstation.h"

using workstation::FirebirdKey;
using workstation::InterBaseKey;

namespace {

struct MainForm : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain form{platform};
};

TEST_F(MainForm, StartsWithTheTextsOfTheWindow) {
    EXPECT_EQ(form.Caption, "Ustawnik - Firebird (1.0002)");
    EXPECT_EQ(form.btnZatwierdz.Caption, "Automatyczna konfiguracja serwera Firebird");
    EXPECT_EQ(form.Label4.Caption, "Ścieżka do katalogu serwera Firebird");
    EXPECT_EQ(form.edPath.DialogText, "Katalog serwera (bez podkatalogu bin)");
    EXPECT_EQ(form.cbSerwer.Items, (std::vector<std::string>{"InterBase", "FireBird"}));
    EXPECT_EQ(form.cbSerwer.ItemIndex, 1);
    EXPECT_FALSE(form.cbSerwer.Visible);
    EXPECT_FALSE(form.Label1.Visible);
    EXPECT_EQ(form.lKom.Caption, "lKom");
    EXPECT_EQ(form.rUtl.FontColor, clGreen);
    EXPECT_TRUE(form.rUtl.URL.ends_with("/_fb_files/firebird-2.5.1.exe"));
    EXPECT_TRUE(form.rUtl.URL.starts_with("http://"));
    EXPECT_EQ(form.Timer.Interval, 10000u);
    EXPECT_TRUE(form.Timer.Enabled);
    EXPECT_NE(form.SerwerInfo(), nullptr);
    EXPECT_FALSE(form.RepairMode());
}

TEST_F(MainForm, FormShowChecksRightsThenReadsRegistryThenListsAddresses) {
    windows.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", "C:\\Program Files\\Firebird");
    windows.localAddresses = {"192.168.1.10", "10.0.0.5"};
    form.FormShow();

    EXPECT_EQ(form.edPath.Text, "C:\\Program Files\\Firebird");
    EXPECT_EQ(form.cbIP.Items, windows.localAddresses);
    EXPECT_EQ(form.cbIP.ItemIndex, 0);
    EXPECT_FALSE(form.CloseRequested);
    // Each diagnosis starts by looking for a classic server.
    std::vector<std::string> steps;
    for (const auto& call : windows.calls) {
        if (call == "OpenWithAllAccess" || call == "LocalHostAddresses")
            steps.push_back(call);
        else if (call.starts_with("ReadString") && steps.size() == 1)
            steps.push_back("ReadString");
        else if (call.starts_with("FileExists") && call.ends_with("b_inet_server.exe"))
            steps.push_back("RefreshStatus");
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"OpenWithAllAccess", "ReadString", "RefreshStatus",
                                               "RefreshStatus", "LocalHostAddresses"}));
}

TEST_F(MainForm, NoAddressesLeavesNothingSelected) {
    form.FormShow();
    EXPECT_TRUE(form.cbIP.Items.empty());
    EXPECT_EQ(form.cbIP.ItemIndex, -1);
}

TEST_F(MainForm, RefusedRightsShowTheSystemTextAndCloseBeforeAnythingElse) {
    windows.allAccessRefused = "Odmowa dostępu.  \r\n";
    form.FormShow();

    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Odmowa dostępu\rZaloguj się na konto z prawami ADMINISTRATORA.");
    EXPECT_EQ(windows.shownBoxes[0].caption, "Błąd");
    EXPECT_EQ(windows.shownBoxes[0].flags, mb::IconError);
    EXPECT_TRUE(form.CloseRequested);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"OpenWithAllAccess", "MessageBox Błąd"}));
}

TEST_F(MainForm, RightsAreCheckedFromWindowsXpOn) {
    struct Case {
        OsVersion version;
        bool xpOrLater;
    } cases[] = {
        {{2, 5, 0}, false},  // Windows 2000
        {{2, 4, 0}, false},
        {{1, 5, 1}, false},  // not the NT family
        {{2, 5, 1}, true},
        {{2, 5, 2}, true},
        {{2, 6, 0}, true},
        {{2, 10, 0}, true},
    };
    windows.allAccessRefused = "Odmowa dostępu.";
    for (const auto& c : cases) {
        windows.osVersion = c.version;
        windows.shownBoxes.clear();
        form.CloseRequested = false;
        EXPECT_EQ(IsWinXPOrLater(windows), c.xpOrLater);
        form.FormShow();
        EXPECT_EQ(form.CloseRequested, c.xpOrLater);
        const auto rightsBoxes = std::count_if(windows.shownBoxes.begin(), windows.shownBoxes.end(), [](const auto& b) {
            return b.text == "Odmowa dostępu\rZaloguj się na konto z prawami ADMINISTRATORA.";
        });
        EXPECT_EQ(rightsBoxes, c.xpOrLater ? 1 : 0);
    }
}

TEST_F(MainForm, LongSystemMessagesAreCutBeforeTheTrailingTrim) {
    windows.allAccessRefused = std::string(300, 'x');
    form.FormShow();
    EXPECT_TRUE(form.CloseRequested);
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text,
              std::string(256, 'x') + "\rZaloguj się na konto z prawami ADMINISTRATORA.");
}

TEST_F(MainForm, SelectorChoosesTheRegistryDirectory) {
    windows.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", "C:\\FB");
    windows.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "RootDirectory", "C:\\IB");
    form.cbSerwer.ItemIndex = 0;
    form.cbSerwerChange();
    EXPECT_EQ(form.edPath.Text, "C:\\IB");
    form.cbSerwer.ItemIndex = 1;
    form.cbSerwerChange();
    EXPECT_EQ(form.edPath.Text, "C:\\FB");
    form.edPath.Text = "typed";
    form.cbSerwer.ItemIndex = -1;
    form.cbSerwerChange();
    EXPECT_EQ(form.edPath.Text, "typed");
}

TEST_F(MainForm, CtrlNAloneSwitchesRepairMode) {
    constexpr std::uint16_t N = 78, C = 67, Ctrl = 17;
    const TShiftState ctrl{false, true, false}, ctrlShift{true, true, false}, ctrlAlt{false, true, true},
        none{};
    struct Step {
        std::uint16_t key;
        TShiftState shift;
        bool after;
    } steps[] = {
        {N, none, false},     {N, ctrlShift, false}, {N, ctrl, true},   {N, ctrlShift, true},
        {N, ctrlAlt, true},   {C, none, true},       {C, ctrl, false},  {N, ctrl, true},
        {Ctrl, ctrl, false},  {N, ctrl, true},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        form.FormKeyDown(s.key, s.shift);
        EXPECT_EQ(form.RepairMode(), s.after);
    }
}

TEST_F(MainForm, TheInstallersTemporaryFolderEndsInOneBackslash) {
    windows.tempPath = "C:\\Temp";
    EXPECT_EQ(form.Installer().GetTempDirectory(), "C:\\Temp\\");
    windows.tempPath = "C:\\Temp\\";
    EXPECT_EQ(form.Installer().GetTempDirectory(), "C:\\Temp\\");
}

TEST_F(MainForm, FileIsLockedOnlyWhenItExistsAndCannotBeOpenedAlone) {
    EXPECT_FALSE(IsFileLocked(windows, "C:\\Windows\\system32\\gds32.dll"));
    windows.AddFile("C:\\Windows\\system32\\gds32.dll");
    EXPECT_FALSE(IsFileLocked(windows, "C:\\Windows\\system32\\gds32.dll"));
    windows.LockFile("C:\\Windows\\system32\\gds32.dll");
    EXPECT_TRUE(IsFileLocked(windows, "C:\\Windows\\system32\\GDS32.DLL"));
}

// A diagnosis shows its path message in a box: none may open over one of
// the program's modal windows. A tick held back runs once when it closes.
TEST_F(MainForm, TimerWaitsForTheModalWindowsOfTheProgram) {
    workstation::RunFirebird(windows);
    const auto diagnoses = [&] { return windows.shownBoxes.size(); };
    form.edPath.Text = "D:\\Nie ma";  // Firebird runs: every diagnosis says so in a box
    form.TimerTimer();
    ASSERT_EQ(diagnoses(), 1u);

    struct Case {
        const char* name;
        int ticksInside;
        std::size_t afterClose;
    } cases[] = {{"three ticks", 3, 1}, {"no tick", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.shownBoxes.clear();
        form.ModalWindowOpened();  // the folder chooser
        for (int i = 0; i < c.ticksInside; ++i) form.TimerTimer();
        EXPECT_EQ(diagnoses(), 0u);
        form.ModalWindowClosed();
        EXPECT_EQ(diagnoses(), c.afterClose);
        form.ModalWindowClosed();  // one close too many changes nothing
        EXPECT_EQ(diagnoses(), c.afterClose);
    }

    windows.shownBoxes.clear();
    windows.network.modal = [&](TQelFoNetScan&) {
        form.TimerTimer();
        form.ModalWindowOpened();  // a folder chooser over it, say
        form.TimerTimer();
        form.ModalWindowClosed();
        EXPECT_EQ(diagnoses(), 0u);  // the scan dialog is still open
        form.TimerTimer();
        return mrCancel;
    };
    form.btnFindClick();
    EXPECT_EQ(diagnoses(), 1u);
    form.TimerTimer();  // and the timer goes on as before
    EXPECT_EQ(diagnoses(), 2u);
}

TEST_F(MainForm, CloseButtonAndDestroy) {
    form.Button1Click();
    EXPECT_TRUE(form.CloseRequested);
    form.FormDestroy();
    EXPECT_EQ(form.SerwerInfo(), nullptr);
}
}  // namespace
