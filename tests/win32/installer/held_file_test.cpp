// The installer's file between its check and its start, with another
// process of the user trying to change it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/errors.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/hashing_win32.h"
#include "platform/win32/text.h"
#include "tests/win32/installer/installer_test_support.h"
#include "tests/win32/win32_test_support.h"

using namespace installertest;
using namespace std::chrono_literals;
using win32test::TempFolder;

namespace {
std::wstring SystemCmd() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\cmd.exe";
}

// cmd.exe as the other process: its exit status is not trusted, the file's
// state afterwards is what counts.
void RunOtherProcess(const std::wstring& arguments) {
    win32test::ChildProcess other(SystemCmd(), arguments);
    ASSERT_TRUE(other.WaitForExit(30s)) << win32test::Utf8(arguments);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct HeldInstaller : ::testing::Test {
    HeldInstaller() {
        CopyFileW(win32test::WindowsPath(Widen(USTAWNIK_DOWNLOAD_STANDIN)).c_str(), installer.c_str(), FALSE);
        SetEnvironmentVariableW(L"USTAWNIK_INSTALLER_RECORD", record.c_str());
    }
    ~HeldInstaller() override { SetEnvironmentVariableW(L"USTAWNIK_INSTALLER_RECORD", nullptr); }
    TempFolder folder;
    std::wstring installer = folder.Path() + L"\\firebird-2.5.1.exe";
    std::wstring foreign = folder.Create(L"foreign.exe", "MZ not the installer");
    std::wstring record = folder.Path() + L"\\record.txt";
    Win32Hashing hashing;
};

TEST_F(HeldInstaller, AnotherProcessCanNeitherWriteNorDeleteNorReplaceItBeforeItStarts) {
    auto held = hashing.Hold(Narrow(installer));
    ASSERT_EQ(held->Sha256(), USTAWNIK_DOWNLOAD_STANDIN_SHA256);
    const std::wstring q = L"\"" + installer + L"\"";
    const std::wstring attempts[] = {
        L"/c echo planted>> " + q,                            // open it for writing
        L"/c del /f /q " + q,                                 // delete it
        L"/c move /y " + q + L" \"" + installer + L".old\"",  // rename it away
        L"/c copy /y \"" + foreign + L"\" " + q,              // write another program over it
        L"/c move /y \"" + foreign + L"\" " + q,              // put another program in its place
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(win32test::Utf8(attempt));
        RunOtherProcess(attempt);
        EXPECT_TRUE(Exists(installer));
        EXPECT_FALSE(Exists(installer + L".old"));
        EXPECT_EQ(held->Sha256(), USTAWNIK_DOWNLOAD_STANDIN_SHA256);
    }
    // Nor from this process, by any other handle.
    EXPECT_FALSE(DeleteFileW(installer.c_str()));
    EXPECT_FALSE(MoveFileExW(foreign.c_str(), installer.c_str(), MOVEFILE_REPLACE_EXISTING));
    {
        unique_file writer(CreateFileW(installer.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                       FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(writer);
    }

    held->Start("/SILENT /COPYFBCLIENT");
    ASSERT_TRUE(win32test::WaitUntil([&] { return !ReadWholeFile(record).empty(); }, 20s));
    const std::string line = ReadWholeFile(record);
    EXPECT_NE(line.find("firebird-2.5.1.exe\t/SILENT /COPYFBCLIENT"), std::string::npos) << line;

    // Let go, the file is the user's again: the refusals came from the hold.
    held.reset();
    RunOtherProcess(L"/c del /f /q " + q);
    EXPECT_TRUE(win32test::WaitUntil([&] { return !Exists(installer); }, 10s));
}

TEST_F(HeldInstaller, RenamedThroughItsHandleAndStartedUnderTheNewName) {
    const std::wstring partial = installer + L".part";
    ASSERT_TRUE(MoveFileW(installer.c_str(), partial.c_str()));
    CopyFileW(foreign.c_str(), installer.c_str(), FALSE);  // an older file under the final name
    auto held = hashing.Hold(Narrow(partial));
    EXPECT_EQ(held->Sha256(), USTAWNIK_DOWNLOAD_STANDIN_SHA256);
    held->RenameTo(Narrow(installer));
    EXPECT_FALSE(Exists(partial));
    EXPECT_EQ(held->Sha256(), USTAWNIK_DOWNLOAD_STANDIN_SHA256);
    EXPECT_FALSE(DeleteFileW(installer.c_str()));  // still held under its new name
    held->Start("/FORCE");
    ASSERT_TRUE(win32test::WaitUntil([&] { return !ReadWholeFile(record).empty(); }, 20s));
    EXPECT_NE(ReadWholeFile(record).find("\\firebird-2.5.1.exe\t/FORCE"), std::string::npos) << ReadWholeFile(record);
}

TEST_F(HeldInstaller, MissingFilesAndFoldersAreRefused) {
    EXPECT_THROW(hashing.Hold(Narrow(folder.Path() + L"\\missing.exe")), PlatformError);
    EXPECT_THROW(hashing.Hold(Narrow(folder.Path())), PlatformError);
}

// A file written for the download must be new: whatever holds the name
// already stays as it was.
TEST(NewFile, AnExistingNameIsRefusedAndLeftAlone) {
    TempFolder folder;
    Win32FileSystem files;
    const std::wstring taken = folder.Create(L"taken.part", "before");
    EXPECT_THROW(files.CreateNewFile(Narrow(taken), {1, 2, 3}), PlatformError);
    EXPECT_EQ(ReadWholeFile(taken), "before");
    const std::wstring fresh = folder.Path() + L"\\fresh.part";
    files.CreateNewFile(Narrow(fresh), {'a', 'b', 'c'});
    EXPECT_EQ(ReadWholeFile(fresh), "abc");
}
}  // namespace
