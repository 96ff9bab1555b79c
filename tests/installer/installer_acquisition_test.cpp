#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "installer/installer_acquisition.h"
#include "view/questions.h"
#include "tests/support/sha256.h"
#include "tests/support/simulated_windows.h"

namespace {
// The acquisition needs no window: whoever runs it answers its three
// questions, and it asks for the status again only after work it did.
struct Owned {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    bool repair = false;
    int urlsAsked = 0;
    int refreshes = 0;
    InstallerAcquisition acquisition{platform,
                                     {[this] { return repair; },
                                      [this] {
                                          ++urlsAsked;
                                          return std::string("http://198.51.100.7/firebird-2.5.1.exe");
                                      },
                                      [this] { ++refreshes; }}};
    // The installer the download server answers with, and the digest the
    // acquisition checks it against.
    const std::vector<std::uint8_t> installer = std::vector<std::uint8_t>(1000, 0x5a);
    Owned() {
        windows.AddDirectory("C:\\Users\\admin\\AppData\\Local\\Temp");
        windows.httpAnswer.body = installer;
        acquisition.InstallerSha256 = Sha256Hex(installer);
    }
};

// Nobody at the machine: the CD is taken exactly where a drive holds the
// installer; no box asks, the question goes on record with the answer the
// search gave, and the download is asked for when it found none.
TEST(InstallerAcquisitionAlone, WithNobodyAtTheMachineTheSearchAnswersTheCdQuestion) {
    struct Case {
        const char* name;
        std::map<char, unsigned> drives;
        const char* file;  // holding the installer
        int answer;
        bool downloaded;
    };
    const Case cases[] = {
        {"an installer on the CD", {{'E', 5}}, "E:\\instal\\firebird-2.5.1.exe", mb::IdYes, false},
        {"a drive with no disc", {{'D', 5}}, nullptr, mb::IdNo, true},
        {"the installer on a fixed drive", {{'E', 3}}, "E:\\firebird-2.5.1.exe", mb::IdNo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned o;
        o.windows.driveTypes = c.drives;
        if (c.file) o.windows.AddFileInFolders(c.file, o.installer);
        o.acquisition.cdAnswer = InstallerAcquisition::CdAnswer::WhereFound;
        o.windows.boxAnswers = {mb::IdYes};  // to the download
        o.acquisition.rUtlClick();
        EXPECT_EQ(o.windows.answeredQuestions,
                  (std::vector<std::pair<Question, int>>{{Question::InstallerOnCd, c.answer}}));
        for (const auto& box : o.windows.shownBoxes) EXPECT_NE(box.question, Question::InstallerOnCd);
        EXPECT_EQ(o.windows.startedPrograms.size(), 1u);
        EXPECT_EQ(o.windows.httpRequests.size(), c.downloaded ? 1u : 0u);
    }
}

TEST(InstallerAcquisitionAlone, AsksItsOwnerAndRefreshesOnlyAfterWork) {
    struct Case {
        const char* name;
        bool repair;
        std::vector<int> answers;
        std::string startedWith;  // empty: nothing started
        int urlsAsked, refreshes;
    };
    const Case cases[] = {
        {"repair declined", true, {mb::IdNo}, "", 0, 0},
        {"download", false, {mb::IdNo, mb::IdYes}, "/SILENT /COPYFBCLIENT", 1, 1},
        {"repair, download", true, {mb::IdYes, mb::IdNo, mb::IdYes}, "/FORCE", 1, 1},
        {"nothing wanted", false, {mb::IdNo, mb::IdNo}, "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned o;
        o.repair = c.repair;
        o.windows.boxAnswers.assign(c.answers.begin(), c.answers.end());
        o.acquisition.rUtlClick();
        if (c.startedWith.empty()) {
            EXPECT_TRUE(o.windows.startedPrograms.empty());
        } else {
            ASSERT_EQ(o.windows.startedPrograms.size(), 1u);
            EXPECT_EQ(o.windows.startedPrograms[0].parameters, c.startedWith);
            ASSERT_EQ(o.windows.httpRequests.size(), 1u);
            EXPECT_EQ(o.windows.httpRequests[0].url, "http://198.51.100.7/firebird-2.5.1.exe");
        }
        EXPECT_EQ(o.urlsAsked, c.urlsAsked);
        EXPECT_EQ(o.refreshes, c.refreshes);
    }
}
}  // namespace
