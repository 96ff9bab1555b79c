// The timer's ticks while an action's progress window is shown: no diagnosis
// inside the action, one when it has ended.
#include <gtest/gtest.h>

#include "app/uMain.h"
#include "tests/app/installer_test_support.h"
#include "tests/support/switch_workstation.h"

namespace {
// Every diagnosis pass, and whether the progress window was up during it.
struct Passes {
    int during = 0, after = 0;
    void Watch(TfrmMain& form, SimulatedWindows& w) {
        form.OnStatusRefreshed = [this, &w] { ++(w.waitingShown ? during : after); };
    }
};

TEST(ActionTick, ATickDuringTheSwitchWaitsForItsEnd) {
    using namespace workstation;
    SimulatedWindows w;
    Platform p = w.platform();
    InterBaseRunsFirebirdInstalled(w);
    for (const auto& s : {InterBaseGuardian, InterBaseServer}) w.stopDelays[s] = 3000;
    TfrmMain form(p);
    form.FormShow();
    Passes passes;
    passes.Watch(form, w);
    int ticks = 0;
    // The view delivers the timer's ticks while the switch serves the windows.
    w.whileMessagesProcessed = [&] {
        if (!w.waitingShown) return;
        ++ticks;
        form.TimerTimer();
        form.HandlerEnded();  // the tick's own dispatch ends inside the action
    };
    w.boxAnswers = {mb::IdYes};
    ASSERT_TRUE(form.SwitchServer(true));
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(passes.during, 0);
    // The switch's own closing pass (after the client library's copy) stands
    // for the held-back tick: the end of the handler adds none.
    const int afterSwitch = passes.after;
    EXPECT_GE(afterSwitch, 1);
    form.HandlerEnded();
    EXPECT_EQ(passes.after, afterSwitch);
}

TEST(ActionTick, ATickDuringADownloadRunsOnceTheDownloadHasEnded) {
    installer_test::InstallerWorld world;
    SimulatedWindows& w = world.windows;
    w.httpAnswer.pieceSize = 100;
    w.httpAnswer.waitsBetweenPieces = 1;
    Passes passes;
    passes.Watch(world.form, w);
    int ticks = 0;
    w.whileMessagesProcessed = [&] {
        if (!w.waitingShown) return;
        ++ticks;
        world.form.TimerTimer();
    };
    world.Answer({mb::IdNo, mb::IdYes});
    w.startedPrograms.clear();
    // Nothing in the download itself diagnoses; the installer it starts is
    // not waited for here.
    world.form.rUtlClick();
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(passes.during, 0);
    const int before = passes.after;
    world.form.HandlerEnded();
    EXPECT_EQ(passes.after, before + (before == 0 ? 1 : 0));
    EXPECT_GE(passes.after, 1);
    // Held back once, run once.
    world.form.HandlerEnded();
    EXPECT_EQ(passes.after, std::max(before, 1));
}

TEST(ActionTick, ATickOutsideAnyActionDiagnosesAtOnce) {
    using namespace workstation;
    SimulatedWindows w;
    Platform p = w.platform();
    InterBaseRunsFirebirdInstalled(w);
    TfrmMain form(p);
    form.FormShow();
    Passes passes;
    passes.Watch(form, w);
    form.TimerTimer();
    EXPECT_EQ(passes.after, 1);
}
}  // namespace
