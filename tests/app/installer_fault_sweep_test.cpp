#include <gtest/gtest.h>

#include "app/uMain.h"
#include "tests/app/installer_test_support.h"
#include "tests/support/fault_sweep.h"

using namespace installer_test;

namespace {
const std::vector<std::uint8_t>& Installer() {
    static const std::vector<std::uint8_t> bytes = Bytes(1000);
    return bytes;
}
const std::vector<std::uint8_t>& ForeignCopy() {
    static const std::vector<std::uint8_t> bytes = Bytes(1000, 3);
    return bytes;
}

// Whatever call fails, nothing but the maker's exact file is started, the
// installer's name holds the maker's file or what was there before (never a
// part of a download), and the progress window and the hourglass go.
void ExpectSafeOutcome(SimulatedWindows& w) {
    EXPECT_FALSE(w.waitingShown);
    EXPECT_FALSE(w.hourglassCursor);
    for (const auto& started : w.startedPrograms) {
        const auto bytes = w.FileContents(started.file);
        ASSERT_TRUE(bytes.has_value()) << started.file;
        EXPECT_EQ(*bytes, Installer()) << started.file;
    }
    if (const auto left = w.FileContents(InAdmin)) {
        EXPECT_TRUE(*left == Installer() || *left == ForeignCopy());
    }
}

TEST(InstallerFaultSweep, DownloadNeverStartsAnUnverifiedFile) {
    const auto prepare = [](SimulatedWindows& w) {
        w.AddDirectory(TempDir);
        w.AddFileInFolders(InAdmin, ForeignCopy());  // left behind by something else
        w.httpAnswer.body = Installer();
        w.httpAnswer.pieceSize = 250;
        w.boxAnswers = {mb::IdNo, mb::IdYes};
    };
    const auto flow = [](Platform& p) {
        TfrmMain form(p);
        form.Installer().InstallerSha256 = Sha256Hex(Installer());
        form.rUtlClick();
    };
    std::size_t runs = 0, started = 0;
    const std::size_t calls = SweepFaults(prepare, flow, [&](SimulatedWindows& w, const FaultRun& run) {
        SCOPED_TRACE(run.Describe());
        if (runs++ == 0) {
            EXPECT_EQ(w.startedPrograms.size(), 1u);  // the clean run
        }
        started += w.startedPrograms.size();
        ExpectSafeOutcome(w);
    });
    EXPECT_GT(calls, 20u);
    EXPECT_EQ(runs, 2 * calls + 1);
    EXPECT_GT(started, 1u);
}

TEST(InstallerFaultSweep, CdSearchAlwaysHidesTheWindow) {
    const auto prepare = [](SimulatedWindows& w) {
        w.AddDirectory(TempDir);
        w.driveTypes = {{'D', 5}, {'F', 5}};
        w.AddFileInFolders("D:\\a\\b\\firebird-2.5.1.exe", Installer());
        w.AddFileInFolders("F:\\firebird-2.5.1.exe", Installer());
        w.boxAnswers = {mb::IdYes};
    };
    const auto flow = [](Platform& p) {
        TfrmMain form(p);
        form.Installer().InstallerSha256 = Sha256Hex(Installer());
        form.rUtlClick();
    };
    std::size_t runs = 0;
    SweepFaults(prepare, flow, [&](SimulatedWindows& w, const FaultRun& run) {
        SCOPED_TRACE(run.Describe());
        if (runs++ == 0) {
            EXPECT_EQ(w.startedPrograms.size(), 1u);  // the first CD's installer ends the search
        }
        ExpectSafeOutcome(w);
    });
}
}  // namespace
