// A switch that cannot end well does not begin; one that fails half-way says
// what it removed and what is left; success is told only with the server up.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "tests/app/switch_form.h"

using namespace workstation;

namespace {
const std::string Success = "Aktywny serwer został zmieniony";

struct SwitchChecks : ::testing::Test, SwitchForm {
    void SetUp() override { InterBaseRunsFirebirdInstalled(windows); }
    TfrmMain& Shown() { return SwitchForm::Shown({mb::IdYes, mb::IdYes}); }
    bool SuccessTold() const {
        return std::any_of(windows.shownBoxes.begin(), windows.shownBoxes.end(),
                           [](const auto& b) { return b.text == Success; });
    }
};

TEST_F(SwitchChecks, AFailedCheckRemovesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(SimulatedWindows&)> prepare;
        std::string error;
    } cases[] = {
        {"no server program", [](SimulatedWindows& w) { w.RemoveFile(FirebirdDir + "\\bin\\FBServer.EXE"); },
         "Nie można przełączyć serwera. Brak pliku:\r" + FirebirdDir + "\\Bin\\FBServer.EXE\r"
         "Żadna usługa nie została zatrzymana ani usunięta."},
        {"no guardian program", [](SimulatedWindows& w) { w.RemoveFile(FirebirdDir + "\\bin\\FBGuard.EXE"); },
         "Nie można przełączyć serwera. Brak pliku:\r" + FirebirdDir + "\\Bin\\FBGuard.EXE\r"
         "Żadna usługa nie została zatrzymana ani usunięta."},
        {"the manager refuses every right",
         [](SimulatedWindows& w) { w.allAccessRefused = "Odmowa dostępu."; },
         "Nie można przełączyć serwera.\rOdmowa dostępu.\rŻadna usługa nie została zatrzymana ani usunięta."},
        {"the server's name held by a stopped service marked for deletion",
         [](SimulatedWindows& w) {
             AddService(w, FirebirdServer, "x", 3, ServiceState::Stopped);
             w.servicesMarkedForDeletion.insert(FirebirdServer);
             w.servicesHeldOpen.insert(FirebirdServer);
         },
         "Nie można utworzyć usługi FirebirdServerDefaultInstance.\rUsługa o tej nazwie jest oznaczona do "
         "usunięcia, ale wciąż otwiera ją inny program (zwykle konsola Usługi).\rNależy zamknąć ten program i "
         "ponownie uruchomić konfigurację.\rŻadna usługa nie została zatrzymana ani usunięta."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchForm t;
        SimulatedWindows& w = t.windows;
        InterBaseRunsFirebirdInstalled(w);
        t.Shown({mb::IdYes});
        c.prepare(w);
        EXPECT_EQ(t.SwitchError(), c.error);
        for (const char* change : {"StopService", "DeleteService", "CreateService", "PostClose", "WriteString",
                                   "RenameDirectory", "CopyFile"})
            EXPECT_FALSE(t.Called(change)) << change;
        EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
        EXPECT_TRUE(std::none_of(w.shownBoxes.begin(), w.shownBoxes.end(),
                                 [](const auto& box) { return box.text == Success; }));
        EXPECT_FALSE(w.waitingShown);
    }
}

// A marked name whose service still runs goes once the switch stops it.
TEST_F(SwitchChecks, AMarkedServiceThatStillRunsIsNoObstacle) {
    AddService(windows, FirebirdServer, "x", 3, ServiceState::Running);
    windows.servicesMarkedForDeletion.insert(FirebirdServer);
    Shown();
    EXPECT_EQ(SwitchError(), "");
    EXPECT_TRUE(SuccessTold());
}

TEST_F(SwitchChecks, AGuardianWhoseServerNeverRunsIsAnErrorNotASuccess) {
    windows.serviceStartsAlso.erase(FirebirdGuardian);
    Shown();
    const std::string error = SwitchError();
    EXPECT_EQ(error.substr(0, error.find('\r')),
              "Usługa FirebirdGuardianDefaultInstance działa, ale serwer Firebird nie uruchomił się w ciągu 30 s.");
    EXPECT_NE(error.find("\rUsunięte usługi: InterBaseGuardian, InterBaseServer."), std::string::npos) << error;
    EXPECT_NE(error.find("\rPozostałe usługi: FirebirdGuardianDefaultInstance (uruchomiona), "
                         "FirebirdServerDefaultInstance (zatrzymana)."),
              std::string::npos)
        << error;
    EXPECT_FALSE(SuccessTold());
    EXPECT_GE(windows.clockMilliseconds, 30000u);
    EXPECT_LE(windows.clockMilliseconds, 31000u);
    EXPECT_FALSE(windows.waitingShown);
}

TEST_F(SwitchChecks, TheSuccessComesOnlyOnceTheServerRuns) {
    windows.serviceStartsAlso.erase(FirebirdGuardian);
    Shown();
    // The server comes up two seconds after the guardian.
    std::uint64_t guardianUpAt = 0;
    windows.whileMessagesProcessed = [&] {
        if (!windows.services.count(FirebirdGuardian) ||
            windows.services[FirebirdGuardian].state != ServiceState::Running)
            return;
        if (guardianUpAt == 0) guardianUpAt = windows.clockMilliseconds;
        if (windows.clockMilliseconds >= guardianUpAt + 2000)
            windows.services[FirebirdServer] = ServiceStatus{ServiceState::Running, 0, 0};
    };
    EXPECT_EQ(SwitchError(), "");
    ASSERT_TRUE(SuccessTold());
    EXPECT_GE(windows.clockMilliseconds, 2000u);
}

TEST_F(SwitchChecks, AStopThatOutlastsItsBoundEndsTheSwitchWithNothingRemoved) {
    windows.stopDelays[InterBaseServer] = 70000;
    Shown();
    const std::string error = SwitchError();
    EXPECT_EQ(error,
              "Usługa InterBaseServer nie zatrzymała się.\rOstatni odczytany stan: zatrzymywanie.\r"
              "Żadna usługa nie została usunięta.\r"
              "Pozostałe usługi: InterBaseGuardian (uruchomiona), InterBaseServer (zatrzymywanie).");
    EXPECT_FALSE(Called("DeleteService"));
    EXPECT_FALSE(Called("CreateService"));
    EXPECT_TRUE(windows.services.count(InterBaseServer));
    // The guardian the switch stopped runs again: the workstation keeps its server.
    EXPECT_TRUE(Called("StartService " + InterBaseGuardian));
    EXPECT_EQ(windows.services[InterBaseGuardian].state, ServiceState::Running);
    EXPECT_GE(windows.clockMilliseconds, 60000u);
    EXPECT_LE(windows.clockMilliseconds, 61000u);
    EXPECT_FALSE(SuccessTold());
    EXPECT_TRUE(windows.DirectoryExists(InterBaseDir));
}

// The bound counts the time that passed: with a service manager that takes
// five seconds per query, the same 60 s end after far fewer pauses.
TEST_F(SwitchChecks, SlowQueriesCountTowardsTheStopBound) {
    windows.stopDelays[InterBaseServer] = 70000;
    windows.slowCalls["QueryStatus"] = 5000;
    Shown();
    EXPECT_NE(SwitchError(), "");
    // Without the slow manager the wait pauses for the whole 60 s.
    EXPECT_LE(windows.pausedMilliseconds, 20000u);
    EXPECT_GE(windows.clockMilliseconds, 60000u);
}
}  // namespace
