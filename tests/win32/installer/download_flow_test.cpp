// The whole download through the real parts: the prefix user's proxy
// settings point at the loopback proxy, the body is the installer stand-in,
// saved and started in the administrators' folder of the prefix, and the
// stand-in records how it was started.
#include <gtest/gtest.h>

#include "app/uMain.h"
#include "platform/win32/log_files_win32.h"
#include "platform/win32/text.h"
#include "tests/win32/installer/installer_test_support.h"
#include "tests/win32/win32_test_support.h"

using namespace installertest;

namespace {
std::wstring TempPath() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

std::wstring AdministratorsFolder() {
    return Widen(Win32LogFiles().CommonDataFolder()) + L"\\Ustawnik\\instalator\\";
}

// A stand-in started before may still be ending, its file held until then.
void RemoveOnceLetGo(const std::wstring& path) {
    win32test::WaitUntil(
        [&] {
            if (DeleteFileW(path.c_str())) return true;
            const DWORD code = GetLastError();
            return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        },
        std::chrono::seconds(10));
}

struct DownloadFlow : ::testing::Test {
    DownloadFlow() {
        record = folder.Path() + L"\\record.txt";
        SetEnvironmentVariableW(L"USTAWNIK_INSTALLER_RECORD", record.c_str());
        server.SetString(L"127.0.0.1:" + std::to_wstring(ProxyPort()));
        enable.SetDword(1);
        CopyFileW(win32test::WindowsPath(Widen(USTAWNIK_DOWNLOAD_STANDIN)).c_str(), (ProxyFolder() + L"\\body").c_str(),
                  FALSE);
        RemoveProxyFile(L"mode");
        RemoveOnceLetGo(installer);
        RemoveOnceLetGo(installer + L".part");
        form.Installer().InstallerSha256 = USTAWNIK_DOWNLOAD_STANDIN_SHA256;
        parts.answers() = {mb::IdNo, mb::IdYes};
    }
    ~DownloadFlow() override {
        SetEnvironmentVariableW(L"USTAWNIK_INSTALLER_RECORD", nullptr);
        RemoveProxyFile(L"body");
        RemoveProxyFile(L"mode");
        RemoveOnceLetGo(installer);
        RemoveOnceLetGo(installer + L".part");
        DeleteFileW(inTemp.c_str());
    }
    bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    win32test::TempFolder folder;
    std::wstring record;
    std::wstring installer = AdministratorsFolder() + L"firebird-2.5.1.exe";
    std::wstring inTemp = TempPath() + L"firebird-2.5.1.exe";
    ScopedInternetSetting server{L"ProxyServer"}, enable{L"ProxyEnable"};
    InstallerPlatform parts;
    TfrmMain form{parts.platform()};
};

TEST_F(DownloadFlow, VerifiedDownloadIsStartedWithTheSwitches) {
    form.rUtlClick();
    ASSERT_TRUE(win32test::WaitUntil([&] { return !ReadWholeFile(record).empty(); }, std::chrono::seconds(20)));
    const std::string line = ReadWholeFile(record);
    EXPECT_NE(line.find(Narrow(installer) + "\t/SILENT /COPYFBCLIENT\n"), std::string::npos) << line;
    EXPECT_TRUE(Exists(installer));
    EXPECT_FALSE(Exists(inTemp));
    EXPECT_FALSE(Exists(installer + L".part"));
    ASSERT_FALSE(parts.positions().empty());
    EXPECT_EQ(parts.positions().back(), 100);
    EXPECT_FALSE(parts.waitingShown());
}

TEST_F(DownloadFlow, NoAnnouncedLengthStillArrivesAndShowsActivity) {
    SetProxyFile(L"mode", "nolength");
    form.rUtlClick();
    ASSERT_TRUE(win32test::WaitUntil([&] { return !ReadWholeFile(record).empty(); }, std::chrono::seconds(20)));
    EXPECT_GT(parts.unknownProgress(), 0);
    EXPECT_TRUE(parts.positions().empty());
}

TEST_F(DownloadFlow, FailuresStartNothingAndLeaveNothing) {
    struct Case {
        const char* mode;
        std::string digest;
    };
    const std::vector<Case> cases = {
        {"normal", std::string(64, '0')},  // not the expected file
        {"cut", USTAWNIK_DOWNLOAD_STANDIN_SHA256},
        {"notfound", USTAWNIK_DOWNLOAD_STANDIN_SHA256},
        {"normal", ""},  // the build knows no digest: no download at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.digest);
        SetProxyFile(L"mode", c.mode);
        form.Installer().InstallerSha256 = c.digest;
        parts.answers() = {mb::IdNo, mb::IdYes};
        EXPECT_THROW(form.rUtlClick(), InstallerError);
        EXPECT_FALSE(Exists(installer));
        EXPECT_FALSE(Exists(installer + L".part"));
        EXPECT_FALSE(parts.waitingShown());
    }
    Sleep(300);
    EXPECT_TRUE(ReadWholeFile(record).empty());
}

TEST_F(DownloadFlow, ACopyLeftInTheTemporaryFolderIsStartedFromItsCheckedCopy) {
    CopyFileW((ProxyFolder() + L"\\body").c_str(), inTemp.c_str(), FALSE);
    form.rUtlClick();
    ASSERT_TRUE(win32test::WaitUntil([&] { return !ReadWholeFile(record).empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(parts.questions().empty());
    EXPECT_NE(ReadWholeFile(record).find(Narrow(installer) + "\t"), std::string::npos) << ReadWholeFile(record);

    DeleteFileW(record.c_str());
    RemoveOnceLetGo(installer);
    form.Installer().InstallerSha256 = std::string(64, 'f');
    parts.answers() = {mb::IdNo, mb::IdNo, mb::IdNo};
    form.rUtlClick();
    ASSERT_EQ(parts.questions().size(), 3u);  // run it anyway?, the CD question, the download question
    EXPECT_NE(parts.questions()[0].find("Uruchomić mimo to?"), std::string::npos) << parts.questions()[0];
    EXPECT_FALSE(Exists(installer));
    Sleep(300);
    EXPECT_TRUE(ReadWholeFile(record).empty());
}
}  // namespace
