#include <gtest/gtest.h>

#include <stdexcept>

#include "installer/uWaiting.h"
#include "tests/support/simulated_windows.h"

namespace {
TEST(ProgressWindow, ShowSetHideAndTheCursor) {
    SimulatedWindows w;
    ShowWaiting(w, "Proszę czekać...", true);
    EXPECT_TRUE(w.waitingShown);
    EXPECT_TRUE(w.hourglassCursor);
    EXPECT_TRUE(w.waitingProgressVisible);
    EXPECT_EQ(w.waitingPosition, 0);
    for (auto [given, shown] : {std::pair{100, 100}, {150, 100}, {-5, 0}, {42, 42}}) {
        SetWaitingProgress(w, given);
        EXPECT_EQ(w.waitingPosition, shown);
    }
    HideWaiting(w);
    EXPECT_FALSE(w.waitingShown);
    EXPECT_FALSE(w.hourglassCursor);
}

TEST(ProgressWindow, HideWithoutAWindowChangesNothing) {
    SimulatedWindows w;
    HideWaiting(w);
    EXPECT_FALSE(w.waitingShown);
    EXPECT_FALSE(w.hourglassCursor);
    EXPECT_EQ(w.waitingShowCount, 0);
}

TEST(ProgressWindow, WithoutBarStillStartsAtZero) {
    SimulatedWindows w;
    ShowWaiting(w, "Trwa przełączanie serwera...", false);
    EXPECT_FALSE(w.waitingProgressVisible);
    EXPECT_EQ(w.waitingPosition, 0);
    EXPECT_EQ(w.waitingText, "Trwa przełączanie serwera...");
}

TEST(ProgressWindow, GuardHidesOnEveryWayOut) {
    SimulatedWindows w;
    EXPECT_THROW(
        {
            WaitingGuard guard(w, "Proszę czekać...", true);
            guard.SetProgress(30);
            EXPECT_TRUE(w.waitingShown);
            throw std::runtime_error("transfer failed");
        },
        std::runtime_error);
    EXPECT_FALSE(w.waitingShown);
    EXPECT_FALSE(w.hourglassCursor);
    {
        WaitingGuard guard(w, "Proszę czekać...", false);
        guard.Hide();
        EXPECT_FALSE(w.waitingShown);
    }
    EXPECT_EQ(w.waitingShowCount, 2);
    EXPECT_FALSE(w.waitingShown);
}
}  // namespace
