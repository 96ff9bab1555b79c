// The administrators' folders under %ProgramData%\Ustawnik, by the states a
// machine can leave them in: whose they are and what their access list
// allows cannot be shown under Wine, so they are shown here.
#include <gtest/gtest.h>

#include <functional>

#include "platform/errors.h"
#include "platform/protected_folder.h"
#include "tests/support/simulated_folders.h"

namespace {
using Maker = SimulatedFolders::Maker;
using Changes = std::vector<std::string>;
const std::string Data = "C:\\ProgramData\\Ustawnik";
const std::string SetupFolder = Data + "\\instalator";
const std::string System32 = "C:\\Windows\\System32";

struct FolderState {
    const char* name;
    std::function<void(SimulatedFolders&)> state;
    std::string path;
    ForeignFolder wrongAccess;
    Changes changes;  // empty with `refused`: nothing may change
    bool refused = false;
    // Then: what the folder holds, and what is still where a link pointed.
    std::vector<std::string> holds = {};
};

SimulatedFolders Disk() {
    SimulatedFolders disk;
    disk.Folder("C:\\ProgramData", Maker::Administrator);
    disk.Folder(Data);
    disk.File(System32 + "\\kernel32.dll", "system", Maker::Program);
    return disk;
}

const FolderState States[] = {
    {"Missing", [](SimulatedFolders&) {}, SetupFolder, ForeignFolder::RemoveContents, {"Create " + SetupFolder}},
    {"TheProgramsOwn",
     [](SimulatedFolders& d) {
         d.Folder(SetupFolder);
         d.File(SetupFolder + "\\firebird.exe", "kept", Maker::Program);
     },
     SetupFolder, ForeignFolder::RemoveContents, {}, false, {"firebird.exe"}},
    {"MadeByAUser",
     [](SimulatedFolders& d) {
         d.Folder(SetupFolder, Maker::User);
         d.File(SetupFolder + "\\version.dll", "planted");
     },
     SetupFolder, ForeignFolder::RemoveContents, {"Move " + SetupFolder + " -> instalator.obcy-1", "Create " + SetupFolder}},
    {"MadeByAUserWhoseLogFolderIsNeverAdopted",
     [](SimulatedFolders& d) {
         d.Folder(Data, Maker::User);
         d.File(Data + "\\Ustawnik.log", "lines");
     },
     Data, ForeignFolder::KeepContents, {"Move " + Data + " -> Ustawnik.obcy-1", "Create " + Data}},
    {"MadeByAUserTwice",
     [](SimulatedFolders& d) {
         d.Folder(SetupFolder + ".obcy-1", Maker::User);
         d.Folder(SetupFolder, Maker::User);
     },
     SetupFolder, ForeignFolder::RemoveContents, {"Move " + SetupFolder + " -> instalator.obcy-2", "Create " + SetupFolder}},
    {"AUsersJunctionInItsPlace", [](SimulatedFolders& d) { d.Link(SetupFolder, System32); }, SetupFolder,
     ForeignFolder::RemoveContents, {"Move " + SetupFolder + " -> instalator.obcy-1", "Create " + SetupFolder}},
    {"ByAnAdministratorWithInheritedRights",
     [](SimulatedFolders& d) {
         d.Folder(SetupFolder, Maker::Administrator);
         d.File(SetupFolder + "\\version.dll", "planted");
         d.Folder(SetupFolder + "\\sub", Maker::User);
         d.File(SetupFolder + "\\sub\\a.dll", "planted");
     },
     SetupFolder, ForeignFolder::RemoveContents,
     {"Access " + SetupFolder, "Delete " + SetupFolder + "\\sub\\a.dll", "Delete " + SetupFolder + "\\sub",
      "Delete " + SetupFolder + "\\version.dll"}},
    {"TheLogFolderByAnAdministratorKeepsItsLog",
     [](SimulatedFolders& d) {
         d.Folder(Data, Maker::Administrator);
         d.File(Data + "\\Ustawnik.log", "lines", Maker::Program);
     },
     Data, ForeignFolder::KeepContents, {"Access " + Data}, false, {"Ustawnik.log"}},
    {"AJunctionChildIsRemovedAsALink",
     [](SimulatedFolders& d) {
         d.Folder(SetupFolder, Maker::Administrator);
         d.Link(SetupFolder + "\\lib", System32);
     },
     SetupFolder, ForeignFolder::RemoveContents, {"Access " + SetupFolder, "Delete " + SetupFolder + "\\lib"}},
    {"AReadOnlyLeftover",
     [](SimulatedFolders& d) {
         d.Folder(SetupFolder, Maker::Administrator);
         d.File(SetupFolder + "\\firebird.exe.part", "half").readOnly = true;
     },
     SetupFolder, ForeignFolder::RemoveContents, {"Access " + SetupFolder, "Delete " + SetupFolder + "\\firebird.exe.part"}},
    {"AnAdministratorsLinkIsRefused", [](SimulatedFolders& d) { d.Link(SetupFolder, System32, Maker::Administrator); },
     SetupFolder, ForeignFolder::RemoveContents, {}, true},
    {"AnAdministratorsFileIsRefused", [](SimulatedFolders& d) { d.File(SetupFolder, "x", Maker::Administrator); }, SetupFolder,
     ForeignFolder::RemoveContents, {}, true},
    {"TheFolderAboveIsALink",
     [](SimulatedFolders& d) {
         d.Rename(Data, "C:\\ProgramData\\gdzie-indziej");
         d.Link(Data, "C:\\ProgramData\\gdzie-indziej", Maker::Administrator);
     },
     SetupFolder, ForeignFolder::RemoveContents, {}, true},
    // Wine reads back its default list whatever is set: the program's
    // account and SYSTEM full control, everyone read. Nobody else can have
    // written there, so what an earlier run kept stays.
    {"ASystemKeepingNoAccessListKeepsItsContents",
     [](SimulatedFolders& d) {
         d.keepsAccessLists = false;
         auto& folder = d.Folder(SetupFolder, Maker::Administrator);
         folder.othersMayChange = false;
         d.File(SetupFolder + "\\firebird.exe", "kept", Maker::Program);
     },
     SetupFolder, ForeignFolder::RemoveContents, {"Access " + SetupFolder}, false, {"firebird.exe"}},
    {"ASystemKeepingNoAccessListWhereUsersMayWriteIsRefused",
     [](SimulatedFolders& d) {
         d.keepsAccessLists = false;
         d.Folder(SetupFolder, Maker::Administrator);
     },
     SetupFolder, ForeignFolder::RemoveContents, {"Access " + SetupFolder}, true},
};

class ProtectedFolderStates : public ::testing::TestWithParam<FolderState> {};

TEST_P(ProtectedFolderStates, NothingSomeoneElseMadeIsAdopted) {
    const FolderState& c = GetParam();
    SimulatedFolders disk = Disk();
    c.state(disk);
    if (c.refused)
        EXPECT_THROW(PrepareProtectedFolder(disk, c.path, c.wrongAccess), PlatformError);
    else
        EXPECT_NO_THROW(PrepareProtectedFolder(disk, c.path, c.wrongAccess));
    EXPECT_EQ(disk.changes, c.changes);
    if (!c.refused) {
        const SimulatedFolders::Node* made = disk.Find(c.path);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->directory && made->linkTarget.empty());
        EXPECT_TRUE(made->trustedOwner);
        EXPECT_FALSE(made->othersMayChange);
        EXPECT_EQ(disk.Names(c.path), c.holds);
    }
    // Nothing a link pointed to is ever touched.
    EXPECT_EQ(disk.Names(System32), std::vector<std::string>{"kernel32.dll"});
}

INSTANTIATE_TEST_SUITE_P(Table, ProtectedFolderStates, ::testing::ValuesIn(States),
                         [](const auto& info) { return std::string(info.param.name); });

// What was moved aside is left as it was: the user's own files, not deleted
// by the administrators' run.
TEST(ProtectedFolder, AUsersFolderIsMovedAsideWhole) {
    SimulatedFolders disk = Disk();
    disk.Folder(SetupFolder, Maker::User);
    disk.File(SetupFolder + "\\version.dll", "planted");
    PrepareProtectedFolder(disk, SetupFolder, ForeignFolder::RemoveContents);
    EXPECT_EQ(disk.Names(SetupFolder + ".obcy-1"), std::vector<std::string>{"version.dll"});
    EXPECT_TRUE(disk.Names(SetupFolder).empty());
}

// A user swaps the folder for a junction between its opening and the next
// step: the steps go on on the folder opened, never through the junction.
TEST(ProtectedFolder, AJunctionSwappedInAfterTheOpeningIsNeverFollowed) {
    SimulatedFolders disk = Disk();
    disk.Folder(SetupFolder, Maker::Administrator);
    disk.File(SetupFolder + "\\version.dll", "planted");
    disk.afterOpen = [&](const std::string& path) {
        if (path != SetupFolder) return;
        disk.afterOpen = nullptr;
        disk.Rename(SetupFolder, Data + "\\odsuniety");
        disk.Link(SetupFolder, System32);
    };
    PrepareProtectedFolder(disk, SetupFolder, ForeignFolder::RemoveContents);
    EXPECT_EQ(disk.Names(System32), std::vector<std::string>{"kernel32.dll"});
    EXPECT_TRUE(disk.Names(Data + "\\odsuniety").empty());  // the folder opened was emptied
}

// An empty folder left inside becomes a junction after the listing: the
// entry opened is deleted, the junction's target never entered.
TEST(ProtectedFolder, AChildTurnedIntoAJunctionAfterTheListingIsNeverEntered) {
    SimulatedFolders disk = Disk();
    disk.Folder(SetupFolder, Maker::Administrator);
    disk.Folder(SetupFolder + "\\pusty", Maker::User);
    disk.afterOpen = [&](const std::string& path) {
        if (path != SetupFolder + "\\pusty") return;
        disk.afterOpen = nullptr;
        disk.Rename(path, Data + "\\pusty");
        disk.Link(path, System32);
    };
    EXPECT_NO_THROW(PrepareProtectedFolder(disk, SetupFolder, ForeignFolder::RemoveContents));
    EXPECT_EQ(disk.Names(System32), std::vector<std::string>{"kernel32.dll"});
    EXPECT_EQ(disk.Find(Data + "\\pusty"), nullptr);
}

// A user who puts a new folder under the name each time the program has
// opened the last one: given up after a few rounds, with an error.
TEST(ProtectedFolder, ANameTakenAgainAndAgainIsGivenUp) {
    SimulatedFolders disk = Disk();
    disk.Folder(SetupFolder, Maker::User);
    int swaps = 0;
    disk.afterOpen = [&](const std::string& path) {
        if (path != SetupFolder) return;
        disk.Rename(SetupFolder, SetupFolder + ".r" + std::to_string(++swaps));
        disk.Folder(SetupFolder, Maker::User);
    };
    EXPECT_THROW(PrepareProtectedFolder(disk, SetupFolder, ForeignFolder::RemoveContents), PlatformError);
    EXPECT_EQ(swaps, 3);
    EXPECT_FALSE(disk.Find(SetupFolder)->trustedOwner);  // never adopted
}

TEST(ProtectedFolder, TooDeepATreeIsRefused) {
    SimulatedFolders disk = Disk();
    disk.Folder(SetupFolder, Maker::Administrator);
    std::string path = SetupFolder;
    for (int i = 0; i < 70; ++i) path += "\\d";
    disk.Folder(path, Maker::User);
    EXPECT_THROW(PrepareProtectedFolder(disk, SetupFolder, ForeignFolder::RemoveContents), PlatformError);
    EXPECT_EQ(disk.Names(System32), std::vector<std::string>{"kernel32.dll"});
}
}  // namespace
