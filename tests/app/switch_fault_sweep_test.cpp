#include <gtest/gtest.h>

#include "app/uMain.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
// The whole configuration, from the window's first diagnosis to the end of the
// switch, with one platform call failing at a time.
TEST(SwitchFaultSweep, EveryFailedCallLeavesTheWindowHiddenAndTheLibraryInPlace) {
    const auto prepare = [](SimulatedWindows& w) {
        InterBaseRunsFirebirdInstalled(w);
        w.LockFile(w.systemDirectory + "\\gds32.dll");  // in use: moved aside before the copy
        w.boxAnswers = {mb::IdYes, mb::IdYes, mb::IdOk};
    };
    const auto flow = [](Platform& p) {
        TfrmMain form(p);
        form.FormShow();
        form.btnZatwierdzClick();
    };
    std::size_t runs = 0, escaped = 0;
    const std::size_t calls = SweepFaults(prepare, flow, [&](SimulatedWindows& w, const FaultRun& run) {
        SCOPED_TRACE(run.Describe());
        ++runs;
        if (run.escapedError) ++escaped;
        EXPECT_FALSE(w.waitingShown);
        EXPECT_FALSE(w.hourglassCursor);
        EXPECT_TRUE(w.FileContents(w.systemDirectory + "\\gds32.dll").has_value());
    });
    EXPECT_GT(calls, 50u);
    EXPECT_EQ(runs, 2 * calls + 1);
    EXPECT_GT(escaped, 0u);  // raised errors do reach the caller
}

TEST(SwitchFaultSweep, RunWithFaultNamesTheFailedCall) {
    SimulatedWindows w;
    InterBaseRunsFirebirdInstalled(w);
    const FaultRun run = RunWithFault(w, 1, FaultMode::RaiseError, [](Platform& p) {
        TfrmMain form(p);
        form.FormShow();
    });
    EXPECT_EQ(run.failedCall, "Version");  // the rights check asks for the system's version first
    ASSERT_TRUE(run.escapedError.has_value());
    EXPECT_NE(run.escapedError->find("Version"), std::string::npos);
}
}  // namespace
