#include "tests/app/installer_test_support.h"

using namespace installer_test;

namespace {
const std::string ProxyKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const std::string Partial = InTemp + ".part";

struct DownloadWorld : InstallerWorld {
    // No CD, then Yes to the download.
    void RunDownload() {
        Answer({mb::IdNo, mb::IdYes});
        form.rUtlClick();
    }
    std::string RunExpectingError() {
        Answer({mb::IdNo, mb::IdYes});
        try {
            form.rUtlClick();
        } catch (const InstallerError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
    std::vector<int> Positions() const {
        std::vector<int> p;
        for (const auto& c : windows.calls)
            if (c.starts_with("SetWaitingProgress ") && c != "SetWaitingProgressUnknown") p.push_back(std::stoi(c.substr(19)));
        return p;
    }
    void ExpectNothingLeftBehind() {
        EXPECT_TRUE(windows.startedPrograms.empty());
        EXPECT_FALSE(windows.FileContents(InTemp));
        EXPECT_FALSE(windows.FileContents(Partial));
        EXPECT_FALSE(windows.waitingShown);
        EXPECT_FALSE(windows.hourglassCursor);
        EXPECT_FALSE(Refreshed());
    }
};

struct Download : ::testing::Test, DownloadWorld {};

TEST_F(Download, VerifiedDownloadIsSavedStartedAndRefreshed) {
    RunDownload();
    EXPECT_EQ(windows.FileContents(InTemp), installer);
    EXPECT_FALSE(windows.FileContents(Partial));
    EXPECT_EQ(Started(), std::vector<std::string>{InTemp + " /SILENT /COPYFBCLIENT"});
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(windows.waitingShowCount, 1);
    EXPECT_TRUE(windows.waitingProgressVisible);
    EXPECT_EQ(windows.waitingText, "Proszę czekać...");
    EXPECT_FALSE(windows.waitingShown);
    EXPECT_FALSE(windows.hourglassCursor);

    ASSERT_EQ(windows.httpRequests.size(), 1u);
    const HttpGetRequest& r = windows.httpRequests[0];
    EXPECT_EQ(r.url, form.rUtl.URL);
    EXPECT_EQ(r.accept, "text/html, */*");
    EXPECT_EQ(r.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.connectTimeoutMs, 5000u);
    EXPECT_EQ(r.readTimeoutMs, 0u);
    EXPECT_EQ(r.proxyHost, "");  // as the form stores the client
    EXPECT_EQ(r.proxyPort, 3128);

    // The next use finds it in the temporary folder and asks nothing.
    windows.shownBoxes.clear();
    form.rUtlClick();
    EXPECT_TRUE(windows.shownBoxes.empty());
    EXPECT_EQ(windows.httpRequests.size(), 1u);
    EXPECT_EQ(windows.startedPrograms.size(), 2u);
}

TEST_F(Download, ProgressFollowsTheAnnouncedLength) {
    windows.httpAnswer.pieceSize = 10;
    RunDownload();
    const std::vector<int> p = Positions();
    ASSERT_EQ(p.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], i + 1);
}

TEST_F(Download, ProgressTruncatesTowardZero) {
    struct Case {
        std::int64_t announced, count;
        int position;
    };
    for (const Case& c : std::vector<Case>{{1000, 999, 99}, {1000, 1000, 100}, {1000, 9, 0},
                                           {3, 1, 33}, {5'000'000'000LL, 4'999'999'999LL, 99}}) {
        windows.calls.clear();
        form.IdHTTPWorkBegin(TWorkMode::wmRead, c.announced);
        form.IdHTTPWork(TWorkMode::wmRead, c.count);
        EXPECT_EQ(Positions(), std::vector<int>{c.position}) << c.announced << " " << c.count;
    }
}

TEST_F(Download, NoAnnouncedLengthShowsActivityInsteadOfAShare) {
    windows.httpAnswer.announced = 0;
    RunDownload();
    EXPECT_TRUE(Positions().empty());
    EXPECT_TRUE(windows.waitingUnknownProgress);
    EXPECT_EQ(Started().size(), 1u);
}

TEST_F(Download, EnabledProxyGoesToTheClientAndStays) {
    windows.SetRegistryString(RootKey::CurrentUser, ProxyKey, "ProxyServer", "proxy.example:8080");
    windows.SetRegistryDword(RootKey::CurrentUser, ProxyKey, "ProxyEnable", 1);
    windows.httpAnswer.status = 404;
    windows.httpAnswer.statusLine = "HTTP/1.1 404 Not Found";
    RunExpectingError();
    // Switched off later: the client keeps what it was given.
    windows.SetRegistryDword(RootKey::CurrentUser, ProxyKey, "ProxyEnable", 0);
    windows.httpAnswer.status = 200;
    RunDownload();
    ASSERT_EQ(windows.httpRequests.size(), 2u);
    for (const auto& r : windows.httpRequests) {
        EXPECT_EQ(r.proxyHost, "proxy.example");
        EXPECT_EQ(r.proxyPort, 8080);
    }
}

TEST_F(Download, DisabledProxyIsNotUsed) {
    windows.SetRegistryString(RootKey::CurrentUser, ProxyKey, "ProxyServer", "proxy.example:8080");
    windows.SetRegistryDword(RootKey::CurrentUser, ProxyKey, "ProxyEnable", 0);
    RunDownload();
    ASSERT_EQ(windows.httpRequests.size(), 1u);
    EXPECT_EQ(windows.httpRequests[0].proxyHost, "");
}

TEST_F(Download, EmptyDigestStartsNoDownload) {
    form.InstallerSha256.clear();
    const std::string text = RunExpectingError();
    EXPECT_NE(text.find("brak jego sumy kontrolnej SHA-256"), std::string::npos) << text;
    EXPECT_TRUE(windows.httpRequests.empty());
    EXPECT_EQ(windows.waitingShowCount, 0);
    ExpectNothingLeftBehind();
}

TEST_F(Download, MismatchIsRemovedAndNeverStarted) {
    windows.httpAnswer.body = Bytes(1000, 9);
    const std::string text = RunExpectingError();
    EXPECT_NE(text.find("suma kontrolna SHA-256 jest inna"), std::string::npos) << text;
    ExpectNothingLeftBehind();
}

TEST_F(Download, StaleForeignCopyDoesNotSurviveAFailedDownload) {
    windows.AddFileInFolders(InTemp, Bytes(1000, 9));
    windows.httpAnswer.cutAfter = 500;
    RunExpectingError();
    ExpectNothingLeftBehind();
}

TEST_F(Download, TransferErrorsLeaveNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(SimulatedWindows::HttpAnswer&)> arrange;
        const char* systemText;
    };
    const std::vector<Case> cases = {
        {"broken half-way", [](auto& a) { a.cutAfter = 500; }, "zostało przerwane"},
        {"404", [](auto& a) { a.status = 404; a.statusLine = "HTTP/1.1 404 Not Found"; }, "HTTP/1.1 404 Not Found"},
        {"redirect", [](auto& a) { a.status = 302; a.statusLine = "HTTP/1.1 302 Found"; }, "HTTP/1.1 302 Found"},
        {"unreachable", [](auto& a) { a.unreachable = true; }, "Nie można nawiązać połączenia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld t;
        c.arrange(t.windows.httpAnswer);
        const std::string text = t.RunExpectingError();
        EXPECT_TRUE(text.starts_with("Pobieranie instalatora serwera Firebird nie powiodło się.\r")) << text;
        EXPECT_NE(text.find(c.systemText), std::string::npos) << text;
        t.ExpectNothingLeftBehind();
    }
}

TEST_F(Download, RefusedSaveLeavesNothingBehind) {
    windows.failingWrites.insert("c:\\users\\admin\\appdata\\local\\temp\\firebird-2.5.1.exe.part");
    const std::string text = RunExpectingError();
    EXPECT_TRUE(text.starts_with("Nie można zapisać pobranego instalatora serwera Firebird")) << text;
    ExpectNothingLeftBehind();
}

TEST_F(Download, RepairSwitchesReachTheDownloadedInstaller) {
    form.FormKeyDown(78, TShiftState{false, true, false});
    Answer({mb::IdYes, mb::IdNo, mb::IdYes});
    form.rUtlClick();
    EXPECT_EQ(Started(), std::vector<std::string>{InTemp + " /FORCE"});
}
}  // namespace

namespace {
// A workstation with nothing installed: the automatic configuration asks to
// install, the CD is declined and the download accepted.
TEST_F(Download, AutomaticConfigurationDownloadsAndStartsTheInstaller) {
    form.FormShow();
    ASSERT_NE(form.lKom.Caption, "OK");
    windows.shownBoxes.clear();
    Answer({mb::IdYes, mb::IdNo, mb::IdYes});
    form.btnZatwierdzClick();
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Program zainstaluje serwer Firebird.\rCzy kontynuować?",
                                                     CdQuestion, DownloadQuestion}));
    EXPECT_EQ(Started(), std::vector<std::string>{InTemp + " /SILENT /COPYFBCLIENT"});
    EXPECT_FALSE(windows.waitingShown);
}
}  // namespace
