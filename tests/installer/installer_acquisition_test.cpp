#include <gtest/gtest.h>

#include <string>

#include "installer/installer_acquisition.h"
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
};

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
        const std::vector<std::uint8_t> installer(1000, 0x5a);
        o.windows.AddDirectory("C:\\Users\\admin\\AppData\\Local\\Temp");
        o.windows.httpAnswer.body = installer;
        o.acquisition.InstallerSha256 = Sha256Hex(installer);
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
