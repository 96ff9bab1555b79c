#include "tests/app/installer_test_support.h"

using namespace installer_test;

namespace {
const std::string ProxyKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const std::string Partial = InAdmin + ".part";
const std::string FoldedAdminDir = "c:\\programdata\\ustawnik\\instalator\\";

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
        EXPECT_FALSE(windows.FileContents(InAdmin));
        EXPECT_FALSE(windows.FileContents(Partial));
        EXPECT_FALSE(windows.waitingShown);
        EXPECT_FALSE(windows.hourglassCursor);
        EXPECT_FALSE(Refreshed());
    }
};

struct Download : ::testing::Test, DownloadWorld {};

TEST_F(Download, VerifiedDownloadIsSavedStartedAndRefreshed) {
    RunDownload();
    EXPECT_EQ(windows.FileContents(InAdmin), installer);
    EXPECT_FALSE(windows.FileContents(Partial));
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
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

    EXPECT_EQ(windows.startedPrograms[0].folder, AdminDir);
    EXPECT_TRUE(windows.Held(InAdmin));  // while the installer runs
    EXPECT_EQ(windows.session.protectedFolders,
              (std::set<std::string>{"C:\\ProgramData\\Ustawnik", AdminDir}));

    // Once it has ended, the next use finds the checked copy and asks nothing.
    windows.EndStartedPrograms();
    EXPECT_FALSE(windows.Held(InAdmin));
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
        form.Installer().IdHTTPWorkBegin(TWorkMode::wmRead, c.announced);
        form.Installer().IdHTTPWork(TWorkMode::wmRead, c.count);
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
    form.Installer().InstallerSha256.clear();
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
    windows.AddFileInFolders(InAdmin, Bytes(1000, 9));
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
    windows.failingWrites.insert(FoldedAdminDir + "firebird-2.5.1.exe.part");
    const std::string text = RunExpectingError();
    EXPECT_TRUE(text.starts_with("Nie można zapisać pobranego instalatora serwera Firebird")) << text;
    ExpectNothingLeftBehind();
}

TEST_F(Download, RepairSwitchesReachTheDownloadedInstaller) {
    form.FormKeyDown(78, TShiftState{false, true, false});
    Answer({mb::IdYes, mb::IdNo, mb::IdYes});
    form.rUtlClick();
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /FORCE"});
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
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
    EXPECT_FALSE(windows.waitingShown);
}
}  // namespace

namespace {
// Several MB on a slow line: the bar moves and the windows are served piece
// by piece, long before the end.
TEST_F(Download, SlowBodyShowsProgressAsTheBytesCome) {
    installer = Bytes(3 * 1024 * 1024, 3);
    form.Installer().InstallerSha256 = Sha256Hex(installer);
    windows.httpAnswer.body = installer;
    windows.httpAnswer.pieceSize = HttpPieceBytes;
    windows.httpAnswer.waitsBetweenPieces = 3;
    std::vector<int> seen;  // the bar's position each time the windows were served
    windows.whileMessagesProcessed = [&] {
        if (windows.waitingShown) seen.push_back(windows.waitingPosition);
    };
    RunDownload();
    const std::size_t pieces = installer.size() / HttpPieceBytes;
    EXPECT_EQ(seen.size(), pieces + (pieces - 1) * 3);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    const auto between = std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; });
    EXPECT_GT(between, static_cast<long>(pieces * 3));
    EXPECT_EQ(Positions().size(), pieces);
    EXPECT_EQ(Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
}

TEST_F(Download, StalledTransferEndsWithItsErrorAndLeavesNothing) {
    windows.httpAnswer.body = installer = Bytes(300'000, 4);
    form.Installer().InstallerSha256 = Sha256Hex(installer);
    windows.httpAnswer.stallAfter = 120'000;
    int served = 0;
    windows.whileMessagesProcessed = [&] { ++served; };
    const std::string text = RunExpectingError();
    EXPECT_EQ(text,
              "Pobieranie instalatora serwera Firebird nie powiodło się.\r"
              "Serwer nie przysłał żadnych danych przez 60 sekund: pobieranie przerwano, nic nie zostało zapisane.");
    ASSERT_EQ(windows.httpRequests.size(), 1u);
    EXPECT_EQ(windows.httpRequests[0].stallTimeoutMs, 60'000u);
    EXPECT_EQ(windows.httpRequests[0].readTimeoutMs, 0u);  // a transfer that moves has no limit
    EXPECT_GE(served, 240);  // the windows stayed served through the minute
    ExpectNothingLeftBehind();
}

// Esc or the cancel button, while bytes come or while the line is silent:
// nothing saved, nothing started, no error; the diagnosis follows.
TEST_F(Download, CancelLeavesNothingAndStartsNothing) {
    struct Case {
        const char* name;
        std::function<void(SimulatedWindows::HttpAnswer&)> arrange;
        int cancelAtServe;
    };
    const std::vector<Case> cases = {
        {"while the bytes come", [](auto& a) { a.pieceSize = 50; }, 5},
        {"on a silent line", [](auto& a) { a.stallAfter = 200; }, 30},
        {"at the last piece", [](auto& a) { a.pieceSize = 100; }, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld t;
        t.windows.AddFileInFolders(InAdmin, Bytes(1000, 9));  // a foreign copy, removed as before
        c.arrange(t.windows.httpAnswer);
        int served = 0;
        t.windows.whileMessagesProcessed = [&] {
            EXPECT_TRUE(t.windows.waitingCancellable);
            if (++served == c.cancelAtServe) t.windows.waitingCancelPressed = true;
        };
        t.RunDownload();
        EXPECT_TRUE(t.windows.startedPrograms.empty());
        EXPECT_FALSE(t.windows.FileContents(InAdmin));
        EXPECT_FALSE(t.windows.FileContents(Partial));
        EXPECT_FALSE(t.windows.waitingShown);
        EXPECT_FALSE(t.windows.hourglassCursor);
        EXPECT_TRUE(t.Refreshed());
        EXPECT_TRUE(t.Questions().size() == 2u);  // no error box
    }
}

// Refused before the memory runs out, whether the server says so at the
// start or simply keeps sending.
TEST_F(Download, BodyBeyondTheCeilingIsRefused) {
    struct Case {
        const char* name;
        std::function<void(SimulatedWindows::HttpAnswer&)> arrange;
        std::size_t maxPositions;
    };
    const std::vector<Case> cases = {
        {"announced", [](auto& a) { a.announced = MaxInstallerBytes + 1; }, 0},
        {"announced far beyond", [](auto& a) { a.announced = 5'000'000'000LL; }, 0},
        {"received without a length",
         [](auto& a) {
             a.announced = 0;
             a.pieceSize = 1 << 20;
             a.fillerBytes = MaxInstallerBytes + 1;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld t;
        c.arrange(t.windows.httpAnswer);
        const std::string text = t.RunExpectingError();
        EXPECT_EQ(text,
                  "Pobieranie instalatora serwera Firebird nie powiodło się.\r"
                  "Serwer wysyła plik większy niż 256 MB, a instalator jest znacznie mniejszy: pobieranie "
                  "przerwano, nic nie zostało zapisane.");
        EXPECT_LE(t.Positions().size(), c.maxPositions);
        t.ExpectNothingLeftBehind();
    }
}

// Between the check and the start another process of the user tries to put
// its own program under the checked name: refused, and what starts is the
// checked file.
TEST_F(Download, TheFileStartedIsTheFileVerified) {
    struct Case {
        const char* name;
        bool download;
    };
    for (const Case& c : {Case{"downloaded", true}, Case{"left by an earlier download", false}}) {
        SCOPED_TRACE(c.name);
        DownloadWorld t;
        if (!c.download) t.windows.AddFileInFolders(InAdmin, t.installer);
        const std::vector<std::uint8_t> foreign = Bytes(1000, 66);
        const std::string elsewhere = AdminDir + "\\evil.exe";
        t.windows.AddFileInFolders(elsewhere, foreign);
        int attempts = 0;
        t.windows.beforeHeldStart = [&] {
            ++attempts;
            EXPECT_TRUE(t.windows.Held(InAdmin));
            EXPECT_THROW(t.windows.WriteWholeFile(InAdmin, foreign), PlatformError);
            EXPECT_THROW(t.windows.RenameOver(elsewhere, InAdmin), PlatformError);
            EXPECT_FALSE(t.windows.RenameFile(InAdmin, AdminDir + "\\moved.exe"));
            t.windows.RemoveFile(InAdmin);
            EXPECT_EQ(t.windows.FileContents(InAdmin), t.installer);
        };
        if (c.download)
            t.RunDownload();
        else
            t.form.rUtlClick();
        EXPECT_EQ(attempts, 1);
        EXPECT_EQ(t.Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
        EXPECT_EQ(t.windows.FileContents(InAdmin), t.installer);
        EXPECT_TRUE(t.windows.Held(InAdmin));  // still held while the program runs
        t.windows.EndStartedPrograms();
        EXPECT_FALSE(t.windows.Held(InAdmin));
    }
}

// A link in the temporary folder is not read through (it could point at a
// file its maker may not read): that source counts as absent. Links under the
// download's own names are replaced, not written through.
TEST_F(Download, LinksAreNeverStartedNorWrittenThrough) {
    {
        SCOPED_TRACE("a link under the installer's name in the temporary folder");
        InstallerWorld t;
        t.windows.AddFileInFolders(InTemp, t.installer);
        t.windows.linkFiles.insert("c:\\users\\admin\\appdata\\local\\temp\\firebird-2.5.1.exe");
        t.Answer({mb::IdNo, mb::IdNo});
        t.form.rUtlClick();
        EXPECT_EQ(t.Questions(), (std::vector<std::string>{CdQuestion, DownloadQuestion}));
        EXPECT_TRUE(t.Started().empty());
        EXPECT_FALSE(t.windows.FileContents(Partial));
    }
    for (const std::string& name : {InAdmin, Partial}) {
        SCOPED_TRACE(name);
        DownloadWorld t;
        t.windows.linkFiles.insert(FoldedAdminDir + name.substr(AdminDir.size() + 1));
        t.RunDownload();
        EXPECT_EQ(t.Started(), std::vector<std::string>{InAdmin + " /SILENT /COPYFBCLIENT"});
        EXPECT_EQ(t.windows.FileContents(InAdmin), t.installer);
        EXPECT_TRUE(t.windows.linkFiles.empty());
    }
}
}  // namespace

namespace {
const std::string Script = "http://198.51.100.9/proxy.pac";

// The user's own proxy, switched on or off.
void Named(SimulatedWindows& w, const std::string& server, std::uint32_t enable) {
    w.SetRegistryString(RootKey::CurrentUser, ProxyKey, "ProxyServer", server);
    w.SetRegistryDword(RootKey::CurrentUser, ProxyKey, "ProxyEnable", enable);
}

// As the system resolves it: detection, then the configuration script, then
// the proxy named; with none switched on (SYSTEM's own settings often have
// none) the machine's setting for the system's HTTP client; with nothing at
// all the download goes straight to the server.
TEST(DownloadProxy, TheSystemsResolutionInItsOrder) {
    using Arrange = void (*)(SimulatedWindows&);
    struct Case {
        const char* name;
        Arrange arrange;
        std::string host;
        std::int32_t port;
        std::string note;
        bool machineAsked;
    };
    const std::vector<Case> cases = {
        {"the user's proxy", [](SimulatedWindows& w) { Named(w, "user.example:8080", 1); }, "user.example", 8080,
         "serwer proxy użytkownika user.example:8080", false},
        {"the user's switched off: the machine's", [](SimulatedWindows& w) { Named(w, "user.example:8080", 0); },
         "machine.example", 3128, "serwer proxy komputera (WinHTTP) machine.example:3128", true},
        {"a value longer than 256 bytes",
         [](SimulatedWindows& w) { Named(w, "ftp=" + std::string(300, 'f') + ".example:21;http=long.example:8080", 1); },
         "long.example", 8080, "serwer proxy użytkownika long.example:8080", false},
        {"detected",
         [](SimulatedWindows& w) {
             Named(w, "user.example:8080", 1);
             w.proxyAutoDetect = true;
             w.automaticProxies["detect"] = AutomaticProxy{true, "wpad.example:8080"};
         },
         "wpad.example", 8080, "serwer proxy wskazany przez automatyczne wykrywanie ustawień wpad.example:8080", false},
        {"detected: direct",
         [](SimulatedWindows& w) {
             w.proxyAutoDetect = true;
             w.automaticProxies["detect"] = AutomaticProxy{true, std::nullopt};
         },
         "", 3128, "bez serwera proxy (automatyczne wykrywanie ustawień: połączenie bezpośrednie)", false},
        {"nothing detected: the script",
         [](SimulatedWindows& w) {
             w.proxyAutoDetect = true;
             w.SetRegistryString(RootKey::CurrentUser, ProxyKey, "AutoConfigURL", Script);
             w.automaticProxies[Script] = AutomaticProxy{true, "pac.example:3128;backup.example:3128"};
         },
         "pac.example", 3128, "serwer proxy wskazany przez skrypt konfiguracji " + Script + " pac.example:3128", false},
        {"the script: direct",
         [](SimulatedWindows& w) {
             w.SetRegistryString(RootKey::CurrentUser, ProxyKey, "AutoConfigURL", Script);
             w.automaticProxies[Script] = AutomaticProxy{true, std::nullopt};
         },
         "", 3128, "bez serwera proxy (skrypt konfiguracji " + Script + ": połączenie bezpośrednie)", false},
        {"nothing detected: the user's proxy",
         [](SimulatedWindows& w) {
             w.proxyAutoDetect = true;
             Named(w, "user.example:8080", 1);
         },
         "user.example", 8080, "serwer proxy użytkownika user.example:8080", false},
        {"nothing detected, nothing else: the machine's", [](SimulatedWindows& w) { w.proxyAutoDetect = true; },
         "machine.example", 3128, "serwer proxy komputera (WinHTTP) machine.example:3128", true},
        {"the server bypassed",
         [](SimulatedWindows& w) {
             Named(w, "user.example:8080", 1);
             w.SetRegistryString(RootKey::CurrentUser, ProxyKey, "ProxyOverride", "*.local;<local>;DOWNLOAD.*");
         },
         "", 3128, "bez serwera proxy (adres pominięty w ustawieniach użytkownika)", false},
        {"the user's settings unreadable: the machine's",
         [](SimulatedWindows& w) { w.userProxyError = "Nie można odnaleźć określonego pliku."; }, "machine.example",
         3128,
         "serwer proxy komputera (WinHTTP) machine.example:3128 (ustawienia użytkownika nieczytelne: Nie można "
         "odnaleźć określonego pliku.)",
         true},
        {"nothing", [](SimulatedWindows& w) { w.machineProxy.reset(); }, "", 3128,
         "bez serwera proxy (brak ustawień użytkownika i komputera)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld t;
        t.windows.machineProxy = "machine.example:3128";
        c.arrange(t.windows);
        t.RunDownload();
        ASSERT_EQ(t.windows.httpRequests.size(), 1u);
        EXPECT_EQ(t.windows.httpRequests[0].proxyHost, c.host);
        EXPECT_EQ(t.windows.httpRequests[0].proxyPort, c.port);
        EXPECT_EQ(t.windows.httpRequests[0].proxyNote, c.note);
        const bool asked = std::find(t.windows.calls.begin(), t.windows.calls.end(), "MachineProxy") !=
                           t.windows.calls.end();
        EXPECT_EQ(asked, c.machineAsked);
        EXPECT_EQ(t.windows.startedPrograms.size(), 1u);
    }
}

// A configuration that names a proxy and cannot be used stops the download
// with an error naming it: nothing goes around it, nothing is fetched.
TEST(DownloadProxy, AProxyNamedThatCannotBeUsedIsAnError) {
    struct Case {
        const char* name;
        void (*arrange)(SimulatedWindows&);
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a script that cannot be fetched",
         [](SimulatedWindows& w) { w.SetRegistryString(RootKey::CurrentUser, ProxyKey, "AutoConfigURL", Script); },
         "Nie można użyć skryptu automatycznej konfiguracji serwera proxy \"" + Script +
             "\" z ustawień internetowych systemu Windows.\rNie można pobrać skryptu automatycznej konfiguracji "
             "serwera proxy.\rPopraw adres skryptu lub wyłącz go i spróbuj ponownie."},
        {"a script naming no proxy for http://",
         [](SimulatedWindows& w) {
             w.SetRegistryString(RootKey::CurrentUser, ProxyKey, "AutoConfigURL", Script);
             w.automaticProxies[Script] = AutomaticProxy{true, "https=secure.example:443"};
         },
         "Nie można użyć serwera proxy wskazanego przez skrypt konfiguracji " + Script +
             ": \"https=secure.example:443\" nie wskazuje serwera proxy, którego można użyć dla protokołu "
             "HTTP.\rPopraw konfigurację serwera proxy i spróbuj ponownie."},
        {"detection naming no proxy for http://",
         [](SimulatedWindows& w) {
             w.proxyAutoDetect = true;
             w.automaticProxies["detect"] = AutomaticProxy{true, "proxy.example:0"};
         },
         "Nie można użyć serwera proxy wskazanego przez automatyczne wykrywanie ustawień: \"proxy.example:0\" nie "
         "wskazuje serwera proxy, którego można użyć dla protokołu HTTP.\rPopraw konfigurację serwera proxy i "
         "spróbuj ponownie."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadWorld t;
        t.windows.machineProxy = "machine.example:3128";
        c.arrange(t.windows);
        EXPECT_EQ(t.RunExpectingError(), c.text);
        EXPECT_TRUE(t.windows.httpRequests.empty());
        EXPECT_TRUE(std::find(t.windows.calls.begin(), t.windows.calls.end(), "MachineProxy") == t.windows.calls.end());
        t.ExpectNothingLeftBehind();
    }
}

// Entries as Windows lists them: wildcards, "<local>" for a name without a
// dot, letter case ignored.
TEST(DownloadProxy, BypassEntries) {
    struct Case {
        const char* list;
        const char* host;
        bool bypassed;
    };
    const Case cases[] = {
        {"download.example", "download.example", true},
        {"*.example", "download.example", true},
        {"*.EXAMPLE; other.test", "Download.Example", true},
        {"198.51.100.*", "198.51.100.7", true},
        {"<local>", "intranet", true},
        {"<local>", "download.example", false},
        {"*.example", "example", false},
        {"down*", "download.example", true},
        {"http://download.example", "download.example", true},
        {"", "download.example", false},
        {"*", "download.example", true},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases) EXPECT_EQ(BypassesProxy(c.list, c.host), c.bypassed) << c.list << " / " << c.host;
    EXPECT_EQ(UrlHost("http://download.example/_fb_files/firebird-2.5.1.exe"), "download.example");
    EXPECT_EQ(UrlHost("http://download.example:8080/x"), "download.example");
    EXPECT_EQ(UrlHost("http://[fd00::1]:8080/x"), "[fd00::1]");
}

TEST(DownloadProxy, AMachineSettingThatCannotServeHttpIsAnError) {
    DownloadWorld t;
    t.windows.machineProxy = "https=secure.example:443";
    const std::string text = t.RunExpectingError();
    EXPECT_EQ(text, "Nie można użyć serwera proxy z ustawień komputera (WinHTTP): \"https=secure.example:443\" nie "
                    "wskazuje serwera proxy, którego można użyć dla protokołu HTTP.\rPopraw je poleceniem netsh "
                    "winhttp set proxy i spróbuj ponownie.");
    EXPECT_TRUE(t.windows.httpRequests.empty());
}
}  // namespace
