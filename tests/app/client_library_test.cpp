#include <gtest/gtest.h>

#include "app/uMain.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
const std::string System = "C:\\Windows\\system32\\";

struct ClientLibraryTest : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain form{platform};
};

TEST_F(ClientLibraryTest, VersionComparisonIsExactWithTheInterBaseSpecialCase) {
    struct Case {
        TServerKind kind;
        const char* letter;
        std::string server, library;
        bool equal;
    } cases[] = {
        {skInterBase, "I", "1.00.000", "6.0.2.0", true},
        {skFirebird, "F", "1.00.000", "6.0.2.0", false},
        {skBoth, "I", "1.00.000", "6.0.2.0", false},
        {skFirebird, "F", "2.5.1", "2.5.01", false},
        {skFirebird, "F", "2.5.1 ", "2.5.1", false},
        {skFirebird, "F", "V2.5", "v2.5", false},
        {skFirebird, "F", "2.5.1.26351", "2.5.1.26351", true},
        {skFirebird, "F", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server + " / " + c.library);
        SimulatedWindows w;
        Platform p = w.platform();
        TfrmMain f(p);
        f.edPath.Text = "C:\\Srv";
        const std::string server = std::string("C:\\Srv\\Bin\\") + c.letter + "BServer.EXE";
        if (!c.server.empty()) {
            w.AddFile(server);
            w.SetProductVersion(server, c.server);
        }
        if (!c.library.empty()) w.SetProductVersion("gds32.dll", c.library);
        f.mKomunikaty.Lines.clear();
        EXPECT_EQ(f.CheckClientVersion(c.kind, c.letter, true), c.equal);
        EXPECT_EQ(f.mKomunikaty.Lines.size(), c.equal ? 0u : 1u);
        f.mKomunikaty.Lines.clear();
        f.CheckClientVersion(c.kind, c.letter, false);
        EXPECT_TRUE(f.mKomunikaty.Lines.empty());
    }
}

TEST_F(ClientLibraryTest, MismatchLineNamesServerThenLibrary) {
    form.edPath.Text = "C:\\Srv\\";
    windows.SetProductVersion("C:\\Srv\\Bin\\FBServer.EXE", "2.5.1.26351");
    windows.SetProductVersion("gds32.dll", "2.1.3.18185");
    form.mKomunikaty.Lines.clear();
    EXPECT_FALSE(form.CheckClientVersion(skFirebird, "F", true));
    EXPECT_EQ(form.mKomunikaty.Lines,
              std::vector<std::string>{"Wykryto niezgodność wersji serwera (2.5.1.26351) i biblioteki gds32.dll "
                                       "(2.1.3.18185) Programy mogą działać nieprawidłowo! Należy uaktualnić plik "
                                       "gds32.dll w katalogu C:\\Windows\\SYSTEM32\\"});
}

TEST_F(ClientLibraryTest, BlankPathReadsTheRegistryFolderButChoosesTheExecutableUnderTheBlankText) {
    windows.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", "C:\\FB");
    windows.SetProductVersion("C:\\FB\\Bin\\FBServer.EXE", "2.5.1");
    windows.SetProductVersion("C:\\FB\\Bin\\Fb_inet_server.exe", "9.9");
    windows.AddFile("C:\\FB\\bin\\Fb_inet_server.exe");  // not seen: the choice tests "  \bin\..."
    windows.SetProductVersion("gds32.dll", "2.5.1");
    form.edPath.Text = "  ";
    EXPECT_TRUE(form.CheckClientVersion(skFirebird, "F", true));
}

TEST_F(ClientLibraryTest, ErrorsMakeTheComparisonFalseSilently) {
    windows.SetRegistryDword(RootKey::LocalMachine, FirebirdKey, "DefaultInstance");
    form.mKomunikaty.Lines.clear();
    EXPECT_FALSE(form.CheckClientVersion(skFirebird, "F", true));
    EXPECT_TRUE(form.mKomunikaty.Lines.empty());
}

TEST_F(ClientLibraryTest, LockedLibraryMovesAsideUnderTheFirstFreeVersionedName) {
    ClientLibrary(windows, "2.1.0.1");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.SetProductVersion("C:\\FB\\bin\\fbclient.dll", "2.5.1");
    windows.LockFile(System + "gds32.dll");
    windows.AddFile(System + "gds32_v2.1.0.1_1.dll");

    form.CopyClientLibrary("C:\\FB\\", "");
    EXPECT_TRUE(windows.FileExists(System + "gds32_v2.1.0.1_2.dll"));
    EXPECT_TRUE(windows.FileExists(System + "gds32.dll"));
    EXPECT_FALSE(IsFileLocked(windows, System + "gds32.dll"));
    EXPECT_TRUE(IsFileLocked(windows, System + "gds32_v2.1.0.1_2.dll"));
}

TEST_F(ClientLibraryTest, LockedLibraryWithoutVersionAndAnExplicitTarget) {
    windows.AddDirectory("D:\\T");
    windows.AddFile("D:\\T\\gds32.dll");
    windows.LockFile("D:\\T\\gds32.dll");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    form.CopyClientLibrary("C:\\FB\\", "D:\\T");
    EXPECT_TRUE(windows.FileExists("D:\\T\\gds32_v_1.dll"));
    EXPECT_TRUE(windows.FileExists("D:\\T\\gds32.dll"));
}

TEST_F(ClientLibraryTest, UnlockedLibraryIsOverwrittenWithoutBackup) {
    ClientLibrary(windows, "2.1.0.1");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.SetProductVersion("C:\\FB\\bin\\fbclient.dll", "2.5.1");
    form.CopyClientLibrary("C:\\FB\\", "");
    for (const auto& call : windows.calls) EXPECT_FALSE(call.starts_with("RenameFile")) << call;
    EXPECT_EQ(form.SerwerInfo()->GetFileVersionString(System + "gds32.dll", true), "2.5.1");
}

TEST_F(ClientLibraryTest, RefusedCopyAfterTheMoveBringsTheOldLibraryBack) {
    ClientLibrary(windows, "2.1.0.1");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.LockFile(System + "gds32.dll");
    windows.refusedCopyTargets.insert("c:\\windows\\system32\\gds32.dll");
    form.CopyClientLibrary("C:\\FB\\", "");
    EXPECT_TRUE(windows.FileExists(System + "gds32.dll"));
    EXPECT_FALSE(windows.FileExists(System + "gds32_v2.1.0.1_1.dll"));
    EXPECT_EQ(form.SerwerInfo()->GetFileVersionString(System + "gds32.dll", true), "2.1.0.1");
}

TEST_F(ClientLibraryTest, CopyButtonWarnsWithoutFolderOrSourceThenCopiesAndRefreshes) {
    form.edPath.Text = "C:\\FB";
    form.btnCopyClick();
    windows.AddDirectory("C:\\FB");
    form.btnCopyClick();
    ASSERT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Należy zainstalować serwer Firebird.");
    EXPECT_EQ(windows.shownBoxes[1].text, "Nie znaleziono pliku fbclient.dll");
    for (const auto& box : windows.shownBoxes) {
        EXPECT_EQ(box.caption, "Uwaga");
        EXPECT_EQ(box.flags, mb::IconWarning);
    }
    EXPECT_EQ(form.lKom.Caption, "lKom");

    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.AddDirectory("C:\\FB\\udf");
    windows.SetRawResource("ILVA_UDF", {1});
    windows.SetRawResource("WELNA_UDF", {2});
    windows.SetRawResource("ZBIOR", {3});
    form.btnCopyClick();
    EXPECT_TRUE(windows.FileExists(System + "gds32.dll"));
    EXPECT_EQ(form.lKom.Caption, "Problem z konfiguracją");  // refreshed
}
}  // namespace
