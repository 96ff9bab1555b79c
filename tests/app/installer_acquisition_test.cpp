#include "tests/app/installer_test_support.h"

#include <map>

using namespace installer_test;

namespace {
constexpr std::uint16_t VK_N = 78;

TEST_F(InstallerFlow, RepairModeAnsweredNoDoesNothingAtAll) {
    form.FormKeyDown(VK_N, TShiftState{false, true, false});
    windows.AddFile("firebird-2.5.1.exe");
    Answer({mb::IdNo});
    form.rUtlClick();
    EXPECT_EQ(Questions(), std::vector<std::string>{RepairQuestion});
    EXPECT_EQ(windows.shownBoxes[0].caption, "Pytanie");
    EXPECT_EQ(windows.shownBoxes[0].flags, 0x24u);
    EXPECT_TRUE(windows.startedPrograms.empty());
    EXPECT_FALSE(Refreshed());
}

TEST_F(InstallerFlow, RepairModeAnsweredYesStartsWithForceAlone) {
    form.FormKeyDown(VK_N, TShiftState{false, true, false});
    windows.AddFileInFolders("firebird-2.5.1.exe", installer);
    Answer({mb::IdYes});
    form.rUtlClick();
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /FORCE"});
}

// Each source is copied into the administrators' folder, checked there and
// started from there, in that folder; the maker's file asks nothing.
TEST_F(InstallerFlow, AMatchingCopyOfEverySourceStartsFromTheAdministratorsFolder) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<int> answers;
        std::vector<std::string> questions;
        bool refreshed;
    };
    const std::vector<Case> cases = {
        {"current folder", "firebird-2.5.1.exe", {}, {}, false},
        {"temporary folder", InTemp, {}, {}, true},
        {"CD", "D:\\instalki\\firebird-2.5.1.exe", {mb::IdYes}, {CdQuestion}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWorld t;
        t.windows.driveTypes = {{'D', 5}};
        t.windows.AddFileInFolders(c.source, t.installer);
        t.windows.boxAnswers.assign(c.answers.begin(), c.answers.end());
        t.form.rUtlClick();
        EXPECT_EQ(t.Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
        ASSERT_EQ(t.windows.startedPrograms.size(), 1u);
        EXPECT_EQ(t.windows.startedPrograms[0].folder, AdminDir);
        EXPECT_EQ(t.windows.FileContents(InAdmin), t.installer);
        EXPECT_FALSE(t.windows.FileContents(InAdmin + ".part"));
        EXPECT_EQ(t.windows.FileContents(c.source), t.installer);  // the source is left as it was
        EXPECT_EQ(t.Questions(), c.questions);
        EXPECT_EQ(t.Refreshed(), c.refreshed);
    }
}

// A copy that is not the maker's file, or a build with nothing to compare
// it with: the window asks, No by default. Yes starts the copy from the
// administrators' folder; No goes on to the next source. A source that
// cannot be read is as good as none.
TEST_F(InstallerFlow, AnUnknownCopyIsStartedOnlyWhenTheUserSaysSo) {
    const std::string noDigest =
        "Plik \"" + InTemp +
        "\" nie jest instalatorem serwera Firebird znanym programowi: w programie brak sumy kontrolnej SHA-256, z "
        "którą można go porównać.\rUruchomić mimo to?";
    struct Case {
        const char* name;
        std::function<void(InstallerWorld&)> arrange;
        std::vector<int> answers;
        std::vector<std::string> questions;
        bool started;
    };
    const auto foreign = [](InstallerWorld& t) { t.windows.AddFileInFolders(InTemp, Bytes(1000, 8)); };
    const std::vector<Case> cases = {
        {"different bytes, Yes", foreign, {mb::IdYes}, {UnknownQuestion(InTemp)}, true},
        {"different bytes, No", foreign, {mb::IdNo, mb::IdNo, mb::IdNo},
         {UnknownQuestion(InTemp), CdQuestion, DownloadQuestion}, false},
        {"cut short, No", [](InstallerWorld& t) { t.windows.AddFileInFolders(InTemp, Bytes(500)); },
         {mb::IdNo, mb::IdNo, mb::IdNo}, {UnknownQuestion(InTemp), CdQuestion, DownloadQuestion}, false},
        {"no digest in the build, Yes",
         [](InstallerWorld& t) {
             t.windows.AddFileInFolders(InTemp, t.installer);
             t.form.Installer().InstallerSha256.clear();
         },
         {mb::IdYes}, {noDigest}, true},
        {"unreadable",
         [](InstallerWorld& t) {
             t.windows.AddFileInFolders(InTemp, t.installer);
             t.windows.unreadableFiles.insert("c:\\users\\admin\\appdata\\local\\temp\\firebird-2.5.1.exe");
         },
         {mb::IdNo, mb::IdNo}, {CdQuestion, DownloadQuestion}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWorld t;
        c.arrange(t);
        t.windows.boxAnswers.assign(c.answers.begin(), c.answers.end());
        t.form.rUtlClick();
        EXPECT_EQ(t.Questions(), c.questions);
        if (!c.questions.empty() && c.questions[0].ends_with("Uruchomić mimo to?")) {
            EXPECT_EQ(t.windows.shownBoxes[0].caption, "Pytanie");
            EXPECT_EQ(t.windows.shownBoxes[0].flags, mb::YesNo | mb::IconWarning | mb::DefButton2);
        }
        if (c.started) {
            EXPECT_EQ(t.Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
            EXPECT_EQ(t.windows.startedPrograms[0].folder, AdminDir);
        } else {
            EXPECT_TRUE(t.windows.startedPrograms.empty());
            EXPECT_FALSE(t.windows.FileContents(InAdmin));
        }
        EXPECT_FALSE(t.windows.FileContents(InAdmin + ".part"));
        EXPECT_TRUE(t.Refreshed());
    }
}

// The current folder's unknown file declined, the checked copy the download
// left before is started: what is started is always a checked copy.
TEST_F(InstallerFlow, AnUnknownFileInTheCurrentFolderDeclinedLeavesTheNextSources) {
    windows.AddFileInFolders("firebird-2.5.1.exe", Bytes(1000, 8));
    windows.AddFileInFolders(InTemp, installer);
    Answer({mb::IdNo});
    form.rUtlClick();
    EXPECT_EQ(Questions(), std::vector<std::string>{UnknownQuestion("firebird-2.5.1.exe")});
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
    EXPECT_EQ(windows.FileContents(InAdmin), installer);
}

// The folder cannot be made (a link above it, a network volume): an error
// that says so, and nothing is started.
TEST_F(InstallerFlow, AnAdministratorsFolderThatCannotBeMadeIsAnError) {
    windows.AddFileInFolders(InTemp, installer);
    windows.session.logStorageError = "Folder nadrzędny jest dowiązaniem do innego miejsca \"C:\\ProgramData\".";
    try {
        form.rUtlClick();
        ADD_FAILURE() << "no error";
    } catch (const InstallerError& e) {
        EXPECT_EQ(std::string(e.what()), "Nie można przygotować folderu instalatora serwera Firebird.\r"
                                         "Folder nadrzędny jest dowiązaniem do innego miejsca \"C:\\ProgramData\".");
    }
    EXPECT_TRUE(windows.startedPrograms.empty());
}

// One installer per click: the first CD whose installer starts ends the
// search; a refused one leaves the next drive, then the download, to try.
TEST_F(InstallerFlow, TheFirstCdWhoseInstallerStartsEndsTheSearch) {
    windows.driveTypes = {{'C', 3}, {'D', 5}, {'E', 2}, {'F', 5}, {'G', 5}};
    windows.AddFileInFolders("D:\\instalki\\firebird\\firebird-2.5.1.exe", Bytes(1000, 8));
    windows.AddFileInFolders("D:\\aaa\\readme.txt");
    windows.AddFileInFolders("F:\\firebird-2.5.1.exe", installer);
    windows.AddFileInFolders("G:\\firebird-2.5.1.exe", installer);
    windows.AddFileInFolders("E:\\firebird-2.5.1.exe", installer);  // a removable drive is not a CD
    Answer({mb::IdYes, mb::IdNo});
    form.rUtlClick();

    EXPECT_EQ(Started(), (std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"}));
    EXPECT_EQ(Questions(),
              (std::vector<std::string>{CdQuestion, UnknownQuestion("D:\\instalki\\firebird\\firebird-2.5.1.exe")}));
    EXPECT_EQ(windows.waitingShowCount, 2);  // one window per CD drive searched
    EXPECT_FALSE(windows.waitingShown);
    EXPECT_FALSE(windows.hourglassCursor);
    EXPECT_FALSE(windows.waitingProgressVisible);
    EXPECT_EQ(windows.waitingText, "Proszę czekać...");
    EXPECT_TRUE(Refreshed());
}

TEST_F(InstallerFlow, NoCdDriveOrNoInstallerOnItSaysNothing) {
    windows.driveTypes = {{'C', 3}, {'D', 5}};
    windows.AddFileInFolders("D:\\Dane\\plik.txt");
    Answer({mb::IdYes});
    form.rUtlClick();
    EXPECT_TRUE(windows.startedPrograms.empty());
    EXPECT_EQ(Questions(), std::vector<std::string>{CdQuestion});
    EXPECT_FALSE(windows.waitingShown);
    EXPECT_TRUE(Refreshed());
}

TEST_F(InstallerFlow, ARefusedCdInstallerLeavesTheDownloadToBeOffered) {
    windows.driveTypes = {{'D', 5}};
    windows.AddFileInFolders("D:\\firebird-2.5.1.exe", Bytes(1000, 8));
    Answer({mb::IdYes, mb::IdNo, mb::IdYes});
    form.rUtlClick();
    EXPECT_EQ(Questions(), (std::vector<std::string>{CdQuestion, UnknownQuestion("D:\\firebird-2.5.1.exe"),
                                                     DownloadQuestion}));
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
    EXPECT_EQ(windows.httpRequests.size(), 1u);
}

TEST_F(InstallerFlow, NoToBothQuestionsStillRefreshes) {
    Answer({mb::IdNo, mb::IdNo});
    form.rUtlClick();
    EXPECT_TRUE(windows.httpRequests.empty());
    EXPECT_TRUE(Refreshed());
}

// Depth first, folders in the file system's order, hidden and system
// folders skipped, the first find ends the search.
TEST_F(InstallerFlow, FindInstallerSearchesDepthFirst) {
    windows.AddFileInFolders("D:\\a\\b\\c\\firebird-2.5.1.exe");
    windows.AddFileInFolders("D:\\a\\z\\firebird-2.5.1.exe");
    windows.AddFileInFolders("D:\\b\\firebird-2.5.1.exe");
    windows.AddFileInFolders("D:\\Ukryty\\firebird-2.5.1.exe");
    windows.hiddenEntries.insert("d:\\ukryty");
    std::string found = "stale";
    form.Installer().FindInstaller("D:\\", found);
    EXPECT_EQ(found, "D:\\a\\b\\c\\firebird-2.5.1.exe");
    EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "List D:\\b\\*.*"), 0);

    windows.calls.clear();
    windows.RemoveFile("D:\\a\\b\\c\\firebird-2.5.1.exe");
    windows.RemoveFile("D:\\a\\z\\firebird-2.5.1.exe");
    windows.RemoveFile("D:\\b\\firebird-2.5.1.exe");
    form.Installer().FindInstaller("D:\\", found);
    EXPECT_EQ(found, "");  // only the hidden folder holds one
    EXPECT_GT(windows.processedMessages, 0);
}

TEST_F(InstallerFlow, FindInstallerTakesAFolderOfThatNameButDoesNotStartIt) {
    windows.driveTypes = {{'D', 5}};
    windows.AddFileInFolders("D:\\firebird-2.5.1.exe\\x.txt");
    windows.AddFileInFolders("D:\\sub\\firebird-2.5.1.exe");
    std::string found;
    form.Installer().FindInstaller("D:\\", found);
    EXPECT_EQ(found, "D:\\firebird-2.5.1.exe");
    Answer({mb::IdYes});
    form.rUtlClick();
    EXPECT_TRUE(windows.startedPrograms.empty());
}

// The unattended run answers the CD question by the very search the answer
// leads to: a drive of another kind, a folder of the installer's name, or a
// disc whose installer lies past its drive's time holds no installer.
TEST(InstallerOnCd, OnlyWhereTheCdSearchFindsOne) {
    const struct {
        const char* name;
        std::map<char, unsigned> drives;
        const char* file;
        bool slowListings;  // 200 folders before the installer's, a second each
        bool onCd;
    } cases[] = {
        {"no drives", {}, nullptr, false, false},
        {"a CD with no installer", {{'E', 5}}, "E:\\readme.txt", false, false},
        {"a CD at its root", {{'E', 5}}, "E:\\firebird-2.5.1.exe", false, true},
        {"the second CD, deep", {{'D', 5}, {'E', 5}}, "E:\\a\\b\\firebird-2.5.1.exe", false, true},
        {"a fixed drive", {{'E', 3}}, "E:\\firebird-2.5.1.exe", false, false},
        {"a folder of that name", {{'E', 5}}, "E:\\firebird-2.5.1.exe\\x.txt", false, false},
        {"past the drive's time", {{'E', 5}}, "E:\\zz\\firebird-2.5.1.exe", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerWorld t;
        t.windows.driveTypes = c.drives;
        if (c.file) t.windows.AddFileInFolders(c.file);
        if (c.slowListings) {
            for (int i = 0; i < 200; ++i) t.windows.AddDirectory("E:\\f" + std::to_string(1000 + i));
            t.windows.slowCalls["List"] = 1000;
        }
        EXPECT_EQ(t.form.Installer().InstallerOnCd(), c.onCd);
        EXPECT_TRUE(t.windows.shownBoxes.empty());
    }
}

// Host and port of the user's proxy for http://, whatever the form of the
// value; nothing when it is switched off.
TEST_F(InstallerFlow, ProxySettingsFromTheRegistry) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    struct Case {
        const char* server;  // nullptr: no value
        std::optional<std::uint32_t> enable;
        bool enabled;
        std::string host;
        std::int32_t port;
    };
    const std::vector<Case> cases = {
        {"proxy.example:8080", 1, true, "proxy.example", 8080},
        {"proxy.example", 1, true, "proxy.example", 0},
        {"http=proxy.example:3128;https=proxy.example:3129", 1, true, "proxy.example", 3128},
        {"proxy.example:8080", 0, false, "", 0},  // the system names no proxy switched off
        {nullptr, 1, true, "", 0},
        {"proxy.example:8080", std::nullopt, false, "", 0},
        {"proxy.example:99999999999", 0, false, "", 0},  // switched off: its form does not matter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server ? c.server : "(none)");
        SimulatedWindows w;
        Platform p = w.platform();
        TfrmMain f{p};
        w.CreateRegistryKey(RootKey::CurrentUser, key);
        if (c.server) w.SetRegistryString(RootKey::CurrentUser, key, "ProxyServer", c.server);
        if (c.enable) w.SetRegistryDword(RootKey::CurrentUser, key, "ProxyEnable", *c.enable);
        bool enabled = !c.enabled;
        std::string host = "x";
        std::int32_t port = -1;
        f.Installer().GetProxySettings(enabled, host, port);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

// Read as Windows reads the value: one proxy for every protocol, or a list
// whose http= entry counts.
TEST(ProxyForHttp, ValuesAsWindowsReadsThem) {
    struct Case {
        const char* value;
        std::optional<ProxyAddress> proxy;
    };
    const std::vector<Case> cases = {
        {"proxy.example:8080", ProxyAddress{"proxy.example", 8080}},
        {"proxy.example", ProxyAddress{"proxy.example", 0}},
        {"  10.0.0.1:3128 ", ProxyAddress{"10.0.0.1", 3128}},
        {"http://proxy.example:8080", ProxyAddress{"proxy.example", 8080}},
        {"[fd00::1]:8080", ProxyAddress{"[fd00::1]", 8080}},
        {"http=proxy.example:3128;https=secure.example:3129", ProxyAddress{"proxy.example", 3128}},
        {"https=secure.example:3129;HTTP=proxy.example:3128", ProxyAddress{"proxy.example", 3128}},
        {"ftp=ftp.example:21 http=proxy.example:80", ProxyAddress{"proxy.example", 80}},
        {"http=proxy.example:3128;", ProxyAddress{"proxy.example", 3128}},
        {"https=secure.example:3129;all.example:8080", ProxyAddress{"all.example", 8080}},
        // No entry for http://, or one that cannot be used.
        {"https=secure.example:3129", std::nullopt},
        {"https=secure.example:3129;ftp=ftp.example:21", std::nullopt},
        {"http=;https=secure.example:3129", std::nullopt},
        {"http=proxy.example:abc;all.example:8080", std::nullopt},
        {"proxy.example:", std::nullopt},
        {"proxy.example:0", std::nullopt},
        {"proxy.example:65536", std::nullopt},
        {"proxy.example:99999999999", std::nullopt},
        {"proxy.example:-80", std::nullopt},
        {":8080", std::nullopt},
        {"user@proxy.example:8080", std::nullopt},
        {"proxy.example:8080/path", std::nullopt},
        {"[fd00::1", std::nullopt},
        {"", std::nullopt},
        {";", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ProxyForHttp(c.value), c.proxy) << '"' << c.value << '"';
}

// A proxy switched on that cannot be used stops the download with an error
// naming the setting; nothing goes around it.
TEST_F(InstallerFlow, UnusableProxyIsAnErrorThatNamesTheSetting) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    for (const char* value : {"https=secure.example:3129", "proxy.example:99999999999", "http=proxy.example:x"}) {
        SCOPED_TRACE(value);
        InstallerWorld t;
        t.windows.SetRegistryString(RootKey::CurrentUser, key, "ProxyServer", value);
        t.windows.SetRegistryDword(RootKey::CurrentUser, key, "ProxyEnable", 1);
        t.Answer({mb::IdNo, mb::IdYes});
        try {
            t.form.rUtlClick();
            ADD_FAILURE() << "no error";
        } catch (const InstallerError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("ProxyServer \"" + std::string(value) + "\""), std::string::npos) << text;
            EXPECT_NE(text.find("serwera proxy"), std::string::npos) << text;
        }
        EXPECT_TRUE(t.windows.httpRequests.empty());
        EXPECT_FALSE(t.windows.waitingShown);
        EXPECT_TRUE(t.windows.startedPrograms.empty());
    }
}

TEST_F(InstallerFlow, ProxySettingsWithoutTheKey) {
    bool enabled = true;
    std::string host = "x";
    std::int32_t port = 5;
    form.Installer().GetProxySettings(enabled, host, port);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(host, "");
    EXPECT_EQ(port, 0);
}
}  // namespace
