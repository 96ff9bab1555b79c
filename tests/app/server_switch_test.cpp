#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "platform/errors.h"
#include "tests/app/switch_form.h"

using namespace workstation;

namespace {
using Calls = std::vector<std::string>;
const std::string InterBaseWarning =
    "Upewnij się, że żaden program nie korzysta z serwera Interbase.\rNastąpi bowiem TERAZ jego zamknięcie i "
    "należy ZAMKNĄĆ wszystkie programy\rkorzystające z tego serwera.\rCzy kontynuować zamknięcie serwera Interbase?";
const std::string FirebirdWarning =
    "Upewnij się, że żaden program nie korzysta z serwera Firebird.\rNastąpi bowiem TERAZ jego zamknięcie i "
    "należy ZAMKNĄĆ wszystkie programy\rkorzystające z tego serwera.\rCzy kontynuować zamknięcie serwera Firebird?";
const std::string GuardianCommand = "\"" + FirebirdDir + "\\Bin\\FBGuard.EXE\" -s";
const std::string ServerCommand = "\"" + FirebirdDir + "\\Bin\\FBServer.EXE\" -s -g";

struct Switch : ::testing::Test, SwitchForm {
    void SetUp() override { InterBaseRunsFirebirdInstalled(windows); }
};

TEST_F(Switch, InterBaseToFirebirdWithEveryStepInOrder) {
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes};
    EXPECT_TRUE(f.SwitchServer(true));

    ASSERT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_EQ(windows.shownBoxes[0].text, InterBaseWarning);
    EXPECT_EQ(windows.shownBoxes[0].caption, "Uwaga");
    EXPECT_EQ(windows.shownBoxes[0].flags, 52u);
    EXPECT_EQ(windows.shownBoxes[1].text, "Aktywny serwer został zmieniony");
    EXPECT_EQ(windows.shownBoxes[1].caption, "Informacja");
    EXPECT_EQ(windows.shownBoxes[1].flags, 0u);

    // Services: the four gone, Firebird's two made again, the guardian started
    // (and with it the server).
    EXPECT_FALSE(windows.services.count(InterBaseGuardian));
    EXPECT_FALSE(windows.services.count(InterBaseServer));
    const auto& guardian = windows.serviceConfigs.at(FirebirdGuardian);
    const auto& server = windows.serviceConfigs.at(FirebirdServer);
    EXPECT_EQ(guardian.commandLine, GuardianCommand);
    EXPECT_EQ(guardian.displayName, FirebirdGuardian);
    EXPECT_EQ(guardian.startType, 2u);
    EXPECT_EQ(server.commandLine, ServerCommand);
    EXPECT_EQ(server.displayName, FirebirdServer);
    EXPECT_EQ(server.startType, 3u);
    EXPECT_EQ(windows.services[FirebirdGuardian].state, ServiceState::Running);
    EXPECT_EQ(windows.services[FirebirdServer].state, ServiceState::Running);

    // InterBase's folder aside, its registry value now naming nothing.
    EXPECT_FALSE(windows.DirectoryExists(InterBaseDir));
    EXPECT_TRUE(windows.DirectoryExists(InterBaseDir + "_"));
    EXPECT_TRUE(windows.FileExists(InterBaseDir + "_\\bin\\IBServer.EXE"));

    // The client library now Firebird's; the window hidden before it is copied.
    EXPECT_EQ(f.SerwerInfo()->GetFileVersionString("gds32.dll", true), ServerVersion);
    EXPECT_FALSE(windows.waitingShown);
    EXPECT_FALSE(windows.hourglassCursor);
    EXPECT_EQ(windows.waitingText, "Trwa przełączanie serwera...");
    EXPECT_FALSE(windows.waitingProgressVisible);
    EXPECT_EQ(f.lKom.Caption, "OK");

    const Calls expectedOrder = {"ShowWaiting",     "PostClose fb_Server",      "PostClose IB_Server",
                                 "StopService " + InterBaseGuardian, "DeleteService " + InterBaseGuardian,
                                 "CreateService " + FirebirdGuardian, "CreateService " + FirebirdServer,
                                 "StartService " + FirebirdGuardian, "RenameDirectory", "HideWaiting",
                                 "CopyFile"};
    std::size_t previous = 0;
    for (const auto& step : expectedOrder) {
        SCOPED_TRACE(step);
        const std::size_t at = IndexOf(step);
        ASSERT_LT(at, windows.calls.size());
        EXPECT_GE(at, previous);
        previous = at;
    }
    EXPECT_LT(IndexOf("ShowWaiting"), IndexOf("WriteString"));
    EXPECT_LT(IndexOf("MessageBox Informacja"), IndexOf("HideWaiting"));
}

TEST_F(Switch, StopsAndRemovesTheFourServicesInOrder) {
    TfrmMain& f = Shown();
    AddService(windows, FirebirdGuardian, GuardianCommand, 2, ServiceState::Stopped);
    AddService(windows, FirebirdServer, ServerCommand, 3, ServiceState::Stopped);
    windows.boxAnswers = {mb::IdYes};
    f.SwitchServer(true);
    Calls order;
    for (const auto& c : windows.calls)
        if (c.starts_with("StopService") || c.starts_with("DeleteService")) order.push_back(c);
    EXPECT_EQ(order, (Calls{"StopService " + InterBaseGuardian, "StopService " + InterBaseServer,
                            "StopService " + FirebirdGuardian, "StopService " + FirebirdServer,
                            "DeleteService " + InterBaseGuardian, "DeleteService " + InterBaseServer,
                            "DeleteService " + FirebirdGuardian, "DeleteService " + FirebirdServer}));
}

TEST_F(Switch, BothRunningAsksTwiceAndNoAtTheSecondChangesNothing) {
    RunFirebird(windows);
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes, mb::IdNo};
    EXPECT_FALSE(f.SwitchServer(true));
    ASSERT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_EQ(windows.shownBoxes[0].text, InterBaseWarning);
    EXPECT_EQ(windows.shownBoxes[1].text, FirebirdWarning);
    EXPECT_EQ(windows.waitingShowCount, 0);
    for (const char* change : {"WriteString", "StopService", "DeleteService", "CreateService", "PostClose",
                               "RenameDirectory", "CopyFile"})
        EXPECT_FALSE(Called(change)) << change;
}

TEST_F(Switch, NoAtTheFirstWarningEndsBeforeTheSecond) {
    RunFirebird(windows);
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdNo};
    EXPECT_FALSE(f.SwitchServer(true));
    EXPECT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.waitingShowCount, 0);
}

TEST_F(Switch, WithoutCreatingServicesNothingIsLeftRunning) {
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes};
    EXPECT_TRUE(f.SwitchServer(false));
    for (const auto& s : {InterBaseGuardian, InterBaseServer, FirebirdGuardian, FirebirdServer})
        EXPECT_FALSE(windows.services.count(s)) << s;
    EXPECT_EQ(windows.shownBoxes.size(), 1u);  // the warning only
    EXPECT_TRUE(windows.DirectoryExists(InterBaseDir + "_"));
}

TEST_F(Switch, GuardianThatDoesNotStartGivesNoSuccessMessage) {
    TfrmMain& f = Shown();
    windows.startScripts[FirebirdGuardian] = {{ServiceState::StartPending, 1, 3000}};
    windows.boxAnswers = {mb::IdYes};
    // A switch that did not happen now says so instead of returning.
    EXPECT_THROW(f.SwitchServer(true), std::runtime_error);
    for (const auto& box : windows.shownBoxes) EXPECT_NE(box.text, "Aktywny serwer został zmieniony");
    EXPECT_LE(windows.pausedMilliseconds, 61000u);
    EXPECT_FALSE(windows.waitingShown);
}

TEST_F(Switch, RefusedRegistryWriteEndsAtOnceWithTheWindowHidden) {
    TfrmMain& f = Shown();
    f.edPath.Text = "D:\\Firebird";
    AddServicePrograms(windows, "D:\\Firebird");
    windows.refusedRegistryWrites["software\\firebird project\\firebird server\\instances"] = "Odmowa dostępu.";
    windows.boxAnswers = {mb::IdYes};
    try {
        f.SwitchServer(true);
        FAIL() << "the registry error must reach the caller";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Odmowa dostępu.");
    }
    EXPECT_FALSE(windows.waitingShown);
    EXPECT_FALSE(windows.hourglassCursor);
    for (const char* untouched : {"StopService", "DeleteService", "CreateService", "PostClose", "StartProcess",
                                  "RenameDirectory", "CopyFile"})
        EXPECT_FALSE(Called(untouched)) << untouched;
    EXPECT_EQ(windows.services[InterBaseServer].state, ServiceState::Running);
}

TEST_F(Switch, AsideNameSkipsTakenFoldersButNotAFile) {
    struct Case {
        const char* name;
        std::vector<std::string> folders, files;
        std::string movedTo;  // empty: stays
    } cases[] = {
        {"free", {}, {}, InterBaseDir + "_"},
        {"X_ and X_1 taken", {InterBaseDir + "_", InterBaseDir + "_1"}, {}, InterBaseDir + "_2"},
        {"a file named X_", {}, {InterBaseDir + "_"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        TSerwerInfo info(p);
        PortListenerWatch listeners(p.listeners, 3050);
        ServerSwitch serverSwitch(p, info, listeners);
        RunInterBaseServices(w);
        for (const auto& d : c.folders) w.AddDirectory(d);
        for (const auto& file : c.files) w.AddFile(file);
        serverSwitch.RenameDirectoryAside(InterBaseDir);
        if (c.movedTo.empty()) {
            EXPECT_TRUE(w.DirectoryExists(InterBaseDir));
        } else {
            EXPECT_FALSE(w.DirectoryExists(InterBaseDir));
            EXPECT_TRUE(w.FileExists(c.movedTo + "\\bin\\IBServer.EXE"));
        }
    }
}

TEST_F(Switch, FolderInUseStaysSilently) {
    windows.directoriesInUse.insert("c:\\program files\\borland\\interbase");  // compared folded
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes};
    EXPECT_TRUE(f.SwitchServer(true));
    EXPECT_TRUE(windows.DirectoryExists(InterBaseDir));
}

TEST_F(Switch, InterBaseFolderThatHoldsFirebirdIsNotMoved) {
    windows.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "RootDirectory", FirebirdDir + "\\");
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes};
    f.SwitchServer(true);
    EXPECT_TRUE(windows.DirectoryExists(FirebirdDir));
    EXPECT_FALSE(Called("RenameDirectory"));
}

TEST_F(Switch, PathWithoutBackslashGivesOneBeforeBin) {
    TfrmMain& f = Shown();
    f.edPath.Text = "D:\\FB";
    AddServicePrograms(windows, "D:\\FB");
    windows.boxAnswers = {mb::IdYes};
    f.SwitchServer(true);
    EXPECT_EQ(windows.serviceConfigs.at(FirebirdGuardian).commandLine, "\"D:\\FB\\Bin\\FBGuard.EXE\" -s");
    EXPECT_EQ(windows.serviceConfigs.at(FirebirdServer).commandLine, "\"D:\\FB\\Bin\\FBServer.EXE\" -s -g");
    EXPECT_EQ(f.SerwerInfo()->GetServerDirectory(skFirebird), "D:\\FB");
}

TEST_F(Switch, OutsideTheNtFamilyServersRunAsApplications) {
    for (bool windowAppears : {true, false}) {
        SCOPED_TRACE(windowAppears);
        SimulatedWindows w;
        Platform p = w.platform();
        InstallFirebird(w);
        w.osVersion = {1, 4, 10};
        w.topLevelWindows.insert({"IB_Server", "InterBase Server"});
        if (windowAppears) w.windowOfProgram[FirebirdDir + "\\bin\\fbserver.exe"] = {"fb_Server", "FireBird Server"};
        TfrmMain f(p);
        f.edPath.Text = FirebirdDir;
        w.boxAnswers = {mb::IdYes};
        EXPECT_TRUE(f.SwitchServer(true));
        EXPECT_EQ(w.startedProcesses, std::vector<std::string>{"\"" + FirebirdDir + "\\bin\\fbserver.exe\" -a"});
        EXPECT_FALSE(w.topLevelWindows.count({"IB_Server", "InterBase Server"}));
        EXPECT_TRUE(std::none_of(w.calls.begin(), w.calls.end(), [](const std::string& c) {
            return c.starts_with("StopService") || c.starts_with("CreateService");
        }));
        const bool told = std::any_of(w.shownBoxes.begin(), w.shownBoxes.end(), [](const auto& b) {
            return b.text == "Aktywny serwer został zmieniony" && b.flags == mb::IconInformation;
        });
        EXPECT_EQ(told, windowAppears);
    }
}
// The workstation: every server service takes 10 s to stop, reporting
// STOP_PENDING with a wait hint of 0 and a check point that does not move.
TEST_F(Switch, ServicesSlowToStopAreWaitedForAndTheSwitchCompletes) {
    AddService(windows, FirebirdGuardian, GuardianCommand, 2, ServiceState::Running);
    AddService(windows, FirebirdServer, ServerCommand, 3, ServiceState::Running);
    for (const auto& s : {InterBaseGuardian, InterBaseServer, FirebirdGuardian, FirebirdServer})
        windows.stopDelays[s] = 10000;
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes, mb::IdYes};
    EXPECT_TRUE(f.SwitchServer(true));

    ASSERT_EQ(windows.shownBoxes.size(), 3u);  // both warnings, then the success
    EXPECT_EQ(windows.shownBoxes[2].text, "Aktywny serwer został zmieniony");
    EXPECT_FALSE(windows.services.count(InterBaseGuardian));
    EXPECT_FALSE(windows.services.count(InterBaseServer));
    EXPECT_EQ(windows.serviceConfigs.at(FirebirdGuardian).commandLine, GuardianCommand);
    EXPECT_EQ(windows.serviceConfigs.at(FirebirdServer).commandLine, ServerCommand);
    EXPECT_EQ(windows.services[FirebirdGuardian].state, ServiceState::Running);
    EXPECT_EQ(windows.services[FirebirdServer].state, ServiceState::Running);
    // Four stops of 10 s each, waited for one after the other.
    EXPECT_GE(windows.pausedMilliseconds, 40000u);
    EXPECT_LE(windows.pausedMilliseconds, 41000u);
    // The windows were served after every pause.
    const auto pauses = std::count_if(windows.calls.begin(), windows.calls.end(),
                                      [](const std::string& c) { return c.starts_with("Pause"); });
    EXPECT_GE(windows.processedMessages, pauses);
    EXPECT_FALSE(windows.waitingShown);
}

// A guardian stops its server itself: the server is stopping already when
// asked, refuses the request, and is still waited for, longer than a removed
// service is.
TEST_F(Switch, AServerStoppingAlreadyIsWaitedForBeforeItsNameIsUsedAgain) {
    AddService(windows, FirebirdGuardian, GuardianCommand, 2, ServiceState::Running);
    AddService(windows, FirebirdServer, ServerCommand, 3, ServiceState::Running);
    windows.serviceStopsAlso[FirebirdGuardian] = FirebirdServer;
    windows.stopDelays[FirebirdGuardian] = 2000;
    windows.stopDelays[FirebirdServer] = 25000;
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes, mb::IdYes};
    EXPECT_TRUE(f.SwitchServer(true));
    EXPECT_EQ(windows.shownBoxes.back().text, "Aktywny serwer został zmieniony");
    EXPECT_GE(windows.pausedMilliseconds, 25000u);
    EXPECT_LE(windows.pausedMilliseconds, 26000u);
}

struct FailedSwitch {
    const char* name;
    std::function<void(SimulatedWindows&)> prepare;
    std::vector<std::string> textParts;  // in this order
};

TEST_F(Switch, AFailedSwitchSaysWhatStoppedItAndLeavesNothingHalfDone) {
    const std::string advice = "Należy zamknąć ten program i ponownie uruchomić konfigurację.";
    const FailedSwitch cases[] = {
        {"the server's name held by a service marked for deletion",
         [](SimulatedWindows& w) {
             AddService(w, FirebirdServer, ServerCommand, 3, ServiceState::Running);
             w.servicesHeldOpen.insert(FirebirdServer);
         },
         {"Nie można utworzyć usługi FirebirdServerDefaultInstance.",
          "Określona usługa została oznaczona do usunięcia.", "(zwykle konsola Usługi)", advice,
          "Usunięte usługi: InterBaseGuardian, InterBaseServer.",
          "Pozostałe usługi: FirebirdServerDefaultInstance (zatrzymana, oznaczona do usunięcia)."}},
        {"the manager refuses", [](SimulatedWindows& w) { w.serviceManagerReachable = false; },
         {"Nie można przełączyć serwera.\rOdmowa dostępu.\rŻadna usługa nie została zatrzymana ani usunięta."}},
        {"the start refused",
         [](SimulatedWindows& w) { w.refusedStarts[FirebirdGuardian] = "Nie można uruchomić programu usługi."; },
         {"Nie można uruchomić usługi FirebirdGuardianDefaultInstance.\rNie można uruchomić programu usługi.",
          "\rUsunięte usługi: InterBaseGuardian, InterBaseServer.",
          "\rPozostałe usługi: FirebirdGuardianDefaultInstance (zatrzymana), FirebirdServerDefaultInstance "
          "(zatrzymana)."}},
        {"the guardian stops again at once",
         [](SimulatedWindows& w) {
             w.startScripts[FirebirdGuardian] = {{ServiceState::StartPending, 0, 0}, {ServiceState::Stopped, 0, 0}};
         },
         {"Usługa FirebirdGuardianDefaultInstance nie została uruchomiona.\rOstatni odczytany stan: zatrzymana."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchForm t;
        SimulatedWindows& w = t.windows;
        InterBaseRunsFirebirdInstalled(w);
        TfrmMain& f = t.Shown({mb::IdYes, mb::IdYes});
        c.prepare(w);
        const std::string text = t.SwitchError();
        std::size_t at = 0;
        for (const auto& part : c.textParts) {
            const std::size_t found = text.find(part, at);
            EXPECT_NE(found, std::string::npos) << "\"" << part << "\" in \"" << text << "\"";
            if (found != std::string::npos) at = found + part.size();
        }
        for (const auto& box : w.shownBoxes) EXPECT_NE(box.text, "Aktywny serwer został zmieniony");
        EXPECT_FALSE(w.waitingShown);
        EXPECT_FALSE(w.hourglassCursor);
        // Nothing more is done: the client library and InterBase's folder stay.
        EXPECT_EQ(f.SerwerInfo()->GetFileVersionString("gds32.dll", true), "6.0.2.0");
        EXPECT_TRUE(w.DirectoryExists(InterBaseDir));
    }
}

TEST_F(Switch, AHeldServiceIsWaitedForWithinItsBoundBeforeTheError) {
    AddService(windows, FirebirdServer, ServerCommand, 3, ServiceState::Running);
    windows.servicesHeldOpen.insert(FirebirdServer);
    TfrmMain& f = Shown();
    windows.boxAnswers = {mb::IdYes, mb::IdYes};
    EXPECT_THROW(f.SwitchServer(true), std::runtime_error);
    EXPECT_GE(windows.pausedMilliseconds, 10000u);
    EXPECT_LE(windows.pausedMilliseconds, 11000u);
    EXPECT_TRUE(windows.services.count(FirebirdServer));  // still marked, still there
    EXPECT_FALSE(windows.services.count(FirebirdGuardian));  // no guardian without its server
}

TEST_F(Switch, FolderGuardComparesTheFoldersTheFileSystemResolves) {
    const std::string firebirdParent = "C:\\Program Files\\Firebird";
    struct Case {
        const char* name;
        std::string interBaseRoot, firebirdPath;
        bool moved;
    } cases[] = {
        {"same folder, short names", "C:\\PROGRA~1\\Firebird\\FIREBI~1\\", FirebirdDir, false},
        {"same folder, slashes", "C:/Program Files/Firebird/Firebird_2_5/", FirebirdDir, false},
        {"same folder, trailing blank", FirebirdDir + " ", FirebirdDir, false},
        {"same folder, trailing backslash", FirebirdDir + "\\", FirebirdDir, false},
        {"same folder, other case outside ASCII", "C:\\Serwery\\ŻÓŁW\\", "C:\\serwery\\żółw", false},
        {"same folder through its parent", "C:\\Serwery\\Inne\\..\\Żółw", "C:\\Serwery\\Żółw", false},
        {"Firebird inside InterBase", "c:\\program files\\FIREBIRD\\", FirebirdDir, false},
        {"Firebird inside InterBase, short name", "C:\\PROGRA~1\\Firebird", FirebirdDir + "\\bin\\..", false},
        {"a sibling", "C:\\IB", "C:\\IB2", true},
        {"a sibling that begins the same, other case", "c:\\serwery\\żółw", "C:\\Serwery\\ŻÓŁW2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        InterBaseRunsFirebirdInstalled(w);
        w.AddDirectory(firebirdParent);
        w.AddDirectory("C:\\Serwery");
        w.AddDirectory("C:\\Serwery\\Inne");
        w.AddDirectory("C:\\Serwery\\Żółw");
        w.AddDirectory("C:\\Serwery\\Żółw2");
        w.AddDirectory("C:\\IB");
        w.AddDirectory("C:\\IB2");
        w.shortNames["C:\\PROGRA~1"] = "C:\\Program Files";
        w.shortNames["C:\\Program Files\\Firebird\\FIREBI~1"] = FirebirdDir;
        w.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "RootDirectory", c.interBaseRoot);
        TfrmMain f(p);
        f.FormShow();
        f.edPath.Text = c.firebirdPath;
        AddServicePrograms(w, c.firebirdPath);
        f.cbSerwer.ItemIndex = 1;
        w.calls.clear();
        w.boxAnswers = {mb::IdYes};
        EXPECT_TRUE(f.SwitchServer(true));
        const bool renamed = std::any_of(w.calls.begin(), w.calls.end(),
                                         [](const std::string& call) { return call.starts_with("RenameDirectory"); });
        EXPECT_EQ(renamed, c.moved);
    }
}
}  // namespace
