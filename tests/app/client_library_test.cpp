#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/uMain.h"
#include "diagnosis/diagnosis_reader.h"
#include "server/client_library.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
const std::string System = "C:\\Windows\\system32\\";

// The server's and the client library's versions for the folder, compared
// as the diagnosis and the switch compare them, with the line a mismatch
// adds to the findings.
struct Comparison {
    bool equal = false;
    std::string line;
};
Comparison CompareVersions(SimulatedWindows& w, const std::string& folder, TServerKind kind, const std::string& letter) {
    Platform p = w.platform();
    TSerwerInfo servers(p);
    PortListenerWatch listeners(p.listeners, 3050);
    const auto versions = DiagnosisReader(p, servers, listeners).ClientVersions(folder, kind, letter);
    if (!versions) return {};
    if (versions->server == versions->library) return {true, ""};
    return {false, ClientMismatchText(*versions)};
}

struct ClientLibraryTest : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain form{platform};
    ClientLibraryCopy copy{platform.files, platform.messages, platform.system, *form.SerwerInfo()};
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
        const std::string server = std::string("C:\\Srv\\Bin\\") + c.letter + "BServer.EXE";
        if (!c.server.empty()) {
            w.AddFile(server);
            w.SetProductVersion(server, c.server);
        }
        if (!c.library.empty()) w.SetProductVersion("gds32.dll", c.library);
        const Comparison compared = CompareVersions(w, "C:\\Srv", c.kind, c.letter);
        EXPECT_EQ(compared.equal, c.equal);
        EXPECT_EQ(compared.line.empty(), c.equal);
    }
}

TEST_F(ClientLibraryTest, MismatchLineNamesServerThenLibrary) {
    windows.SetProductVersion("C:\\Srv\\Bin\\FBServer.EXE", "2.5.1.26351");
    windows.SetProductVersion("gds32.dll", "2.1.3.18185");
    const Comparison compared = CompareVersions(windows, "C:\\Srv\\", skFirebird, "F");
    EXPECT_FALSE(compared.equal);
    EXPECT_EQ(std::vector<std::string>{compared.line},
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
    EXPECT_TRUE(CompareVersions(windows, "  ", skFirebird, "F").equal);
}

TEST_F(ClientLibraryTest, ErrorsMakeTheComparisonFalseSilently) {
    windows.SetRegistryDword(RootKey::LocalMachine, FirebirdKey, "DefaultInstance");
    const Comparison compared = CompareVersions(windows, "", skFirebird, "F");
    EXPECT_FALSE(compared.equal);
    EXPECT_TRUE(compared.line.empty());
}

TEST_F(ClientLibraryTest, LockedLibraryMovesAsideUnderTheFirstFreeVersionedName) {
    ClientLibrary(windows, "2.1.0.1");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.SetProductVersion("C:\\FB\\bin\\fbclient.dll", "2.5.1");
    windows.LockFile(System + "gds32.dll");
    windows.AddFile(System + "gds32_v2.1.0.1_1.dll");

    copy.CopyClientLibrary("C:\\FB\\", "");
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
    copy.CopyClientLibrary("C:\\FB\\", "D:\\T");
    EXPECT_TRUE(windows.FileExists("D:\\T\\gds32_v_1.dll"));
    EXPECT_TRUE(windows.FileExists("D:\\T\\gds32.dll"));
}

TEST_F(ClientLibraryTest, UnlockedLibraryIsOverwrittenWithoutBackup) {
    ClientLibrary(windows, "2.1.0.1");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.SetProductVersion("C:\\FB\\bin\\fbclient.dll", "2.5.1");
    copy.CopyClientLibrary("C:\\FB\\", "");
    for (const auto& call : windows.calls) EXPECT_FALSE(call.starts_with("RenameFile")) << call;
    EXPECT_EQ(form.SerwerInfo()->GetFileVersionString(System + "gds32.dll", true), "2.5.1");
}

TEST_F(ClientLibraryTest, RefusedCopyAfterTheMoveBringsTheOldLibraryBack) {
    ClientLibrary(windows, "2.1.0.1");
    windows.AddFile("C:\\FB\\bin\\fbclient.dll");
    windows.LockFile(System + "gds32.dll");
    windows.refusedCopyTargets.insert("c:\\windows\\system32\\gds32.dll");
    copy.CopyClientLibrary("C:\\FB\\", "");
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

namespace {
// InterBase runs while the field names Firebird's folder: its server's version
// comes from the field's folder when the file is there, else from InterBase's
// own registry folder; with no version at all there is no mismatch line.
TEST(InterBaseVersionLine, TheServerIsLookedForWhereItIs) {
    const std::string fieldIb = FirebirdDir + "\\Bin\\IBServer.EXE";
    const std::string registryIb = InterBaseDir + "\\Bin\\IBServer.EXE";
    const std::string mismatch = "Wykryto niezgodność wersji serwera (";
    struct Case {
        const char* name;
        std::optional<std::string> inField, inRegistry;  // the version of the file there; nullopt: no file
        std::string library;
        std::optional<std::string> line;  // the server's version the line names; nullopt: no line
    } cases[] = {
        {"only in its registry folder, same as the library", std::nullopt, "6.0.2.0", "6.0.2.0", std::nullopt},
        {"only in its registry folder, other than the library", std::nullopt, "6.0.2.0", ServerVersion, "6.0.2.0"},
        {"the 6.0.2 product version", std::nullopt, "1.00.000", "6.0.2.0", std::nullopt},
        {"in the field's folder too: that one counts", "7.5.0.1", "6.0.2.0", "6.0.2.0", "7.5.0.1"},
        {"nowhere", std::nullopt, std::nullopt, ServerVersion, std::nullopt},
        {"no version in either", "", "", ServerVersion, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        InstallFirebird(w);
        w.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "RootDirectory", InterBaseDir + "\\");
        const auto place = [&](const std::string& path, const std::optional<std::string>& version) {
            if (!version) return;
            w.AddFile(path);
            if (!version->empty()) w.SetProductVersion(path, *version);
        };
        place(fieldIb, c.inField);
        place(registryIb, c.inRegistry);
        w.SetProductVersion("gds32.dll", c.library);
        const std::string line = CompareVersions(w, FirebirdDir, skInterBase, "I").line;
        if (!c.line) {
            EXPECT_TRUE(line.empty()) << line;
            continue;
        }
        EXPECT_EQ(line.substr(0, line.find(" Programy")),
                  mismatch + *c.line + ") i biblioteki gds32.dll (" + c.library + ")");
    }
}

// The client library is loaded from the system folder only; one that the
// usual search order would find first elsewhere is named, never loaded.
TEST(ClientLibraryPlace, OnlyTheSystemFolderIsLoadedAndAnotherCopyIsNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> copies;  // folders holding a gds32.dll besides the system folder
        bool inSystemFolder;
        std::optional<std::string> named;
    } cases[] = {
        {"the system folder's only", {}, true, std::nullopt},
        {"beside the program", {"C:\\Users\\admin\\Downloads"}, true, "C:\\Users\\admin\\Downloads\\gds32.dll"},
        {"on PATH, after the system folder", {"C:\\Tools"}, true, std::nullopt},
        {"on PATH only", {"C:\\Tools"}, false, "C:\\Tools\\gds32.dll"},
        {"in the current folder only", {"D:\\Praca"}, false, "D:\\Praca\\gds32.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        InstallFirebird(w);
        RunFirebird(w);
        EmbedPayloads(w);
        w.currentFolder = "D:\\Praca";
        w.pathFolders = {"C:\\Tools"};
        if (c.inSystemFolder) ClientLibrary(w, ServerVersion);
        for (const auto& folder : c.copies) w.AddFile(folder + "\\gds32.dll");
        TfrmMain f(p);
        f.FormShow();
        const auto loads = std::count_if(w.calls.begin(), w.calls.end(),
                                         [](const std::string& call) { return call.starts_with("TryLoad"); });
        EXPECT_GE(loads, 1);
        EXPECT_TRUE(std::all_of(w.calls.begin(), w.calls.end(), [](const std::string& call) {
            return !call.starts_with("TryLoad") || call == "TryLoadFromSystemFolder gds32.dll";
        }));
        const auto& lines = f.mKomunikaty.Lines;
        const std::string finding =
            "Pominięto bibliotekę gds32.dll spoza katalogu systemowego: " + c.named.value_or("");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), finding), c.named ? 1 : 0);
        if (!c.inSystemFolder) {
            EXPECT_EQ(lines.front(), "Nie można wczytać biblioteki gds32.dll");
        }
        EXPECT_EQ(f.lKom.Caption, c.named || !c.inSystemFolder ? "Problem z konfiguracją" : "OK");
    }
}
}  // namespace
