// The installer's file between its check and its start, with another
// process of the user trying to change it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/errors.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/hashing_win32.h"
#include "platform/win32/log_files_win32.h"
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

// A variable of the environment for as long as this object lives.
class EnvironmentFor {
public:
    EnvironmentFor(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    ~EnvironmentFor() { SetEnvironmentVariableW(name_, nullptr); }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    const wchar_t* name_;
};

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

    // Let go and ended, the file is the user's again: the refusals came from
    // the hold.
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

// The process the start gives is the one to wait for: its exit code comes
// back, it ran in the folder the file lies in, and the file stays held until
// it ends, whoever still holds the objects.
TEST_F(HeldInstaller, StartGivesTheProcessAndTheHoldLastsUntilItEnds) {
    std::unique_ptr<RunningProgram> running;
    auto held = hashing.Hold(Narrow(installer));
    {
        // Set for the stand-in only, and gone again whatever the start does,
        // so that no later test of this process sees them.
        const EnvironmentFor runFor(L"USTAWNIK_INSTALLER_RUN_MS", L"1500");
        const EnvironmentFor exitWith(L"USTAWNIK_INSTALLER_EXIT_CODE", L"8");
        const EnvironmentFor recordFolder(L"USTAWNIK_INSTALLER_RECORD_FOLDER", L"1");
        running = held->Start("/VERYSILENT /SP-");
    }
    EXPECT_THROW(held->Start("/again"), PlatformError);  // one start per hold
    held.reset();

    EXPECT_FALSE(running->Wait(100).finished);
    EXPECT_FALSE(DeleteFileW(installer.c_str()));  // held while it runs
    RunOtherProcess(L"/c move /y \"" + foreign + L"\" \"" + installer + L"\"");
    EXPECT_TRUE(Exists(foreign));

    const auto begun = std::chrono::steady_clock::now();
    const ProgramExit exit = running->Wait(20'000);
    ASSERT_TRUE(exit.finished);
    EXPECT_EQ(exit.exitCode, 8u);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 10s);
    const std::string line = ReadWholeFile(record);
    EXPECT_NE(line.find("firebird-2.5.1.exe\t/VERYSILENT /SP-\t"), std::string::npos) << line;
    EXPECT_NE(line.find(Narrow(folder.Path().substr(folder.Path().find_last_of(L'\\')))), std::string::npos) << line;
    running.reset();
    EXPECT_TRUE(win32test::WaitUntil([&] { return DeleteFileW(installer.c_str()) != FALSE; }, 10s));
}

// The installer's loader opens its own file for reading and shares only
// reading (the stand-in does the same, and ends with 1 when refused): every
// way to the start leaves it a hold it can live with, which still keeps
// everybody else from changing the file while it runs.
struct HeldStartCase {
    const char* name;
    bool renamed;  // from the name it was checked under
    bool hashed;   // its digest read through the hold first
};

class HeldStart : public HeldInstaller, public ::testing::WithParamInterface<HeldStartCase> {};

TEST_P(HeldStart, TheInstallerOpensItsOwnFileAndNobodyElseChangesIt) {
    const HeldStartCase c = GetParam();
    std::wstring checked = installer;
    if (c.renamed) {
        checked = installer + L".part";
        ASSERT_TRUE(MoveFileW(installer.c_str(), checked.c_str()));
    }
    auto held = hashing.Hold(Narrow(checked));
    if (c.hashed) {
        ASSERT_EQ(held->Sha256(), USTAWNIK_DOWNLOAD_STANDIN_SHA256);
    }
    if (c.renamed) held->RenameTo(Narrow(installer));
    std::unique_ptr<RunningProgram> running;
    {
        const EnvironmentFor runFor(L"USTAWNIK_INSTALLER_RUN_MS", L"3000");
        running = held->Start("/SP-");
    }
    held.reset();
    ASSERT_TRUE(win32test::WaitUntil([&] { return !ReadWholeFile(record).empty(); }, 20s));
    const std::string line = ReadWholeFile(record);
    EXPECT_EQ(line.find("cannot open itself"), std::string::npos) << line;
    EXPECT_NE(line.find("firebird-2.5.1.exe\t/SP-"), std::string::npos) << line;

    const std::wstring q = L"\"" + installer + L"\"";
    for (const std::wstring& attempt : {L"/c echo planted>> " + q, L"/c del /f /q " + q,
                                        L"/c move /y \"" + foreign + L"\" " + q}) {
        SCOPED_TRACE(win32test::Utf8(attempt));
        RunOtherProcess(attempt);
        EXPECT_EQ(hashing.FileSha256(Narrow(installer)), USTAWNIK_DOWNLOAD_STANDIN_SHA256);
    }
    const ProgramExit exit = running->Wait(20'000);
    ASSERT_TRUE(exit.finished);
    EXPECT_EQ(exit.exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, HeldStart,
                         ::testing::Values(HeldStartCase{"AsFound", false, false},
                                           HeldStartCase{"AsFoundAndChecked", false, true},
                                           HeldStartCase{"RenamedAfterItsCheck", true, true},
                                           HeldStartCase{"RenamedUnchecked", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Proof that the stand-in is a fair judge: a handle with delete access,
// as the program held the file before, makes it fail as the real one does.
TEST_F(HeldInstaller, TheStandInCannotOpenItselfBesideADeleteHandle) {
    unique_file deleter(CreateFileW(installer.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr));
    ASSERT_TRUE(deleter);
    win32test::ChildProcess standIn(installer, L"/SP-");
    ASSERT_TRUE(standIn.WaitForExit(20s));
    EXPECT_EQ(standIn.ExitCode(), 1u);
    EXPECT_NE(ReadWholeFile(record).find("cannot open itself: error 32"), std::string::npos) << ReadWholeFile(record);
}

// An installer that never ends, and the helper it started: both are ended
// through the job they were started in, and the file is free again.
TEST_F(HeldInstaller, EndingTheTreeEndsTheProgramAndWhatItStarted) {
    std::unique_ptr<RunningProgram> running;
    {
        const EnvironmentFor runFor(L"USTAWNIK_INSTALLER_RUN_MS", L"-1");
        const EnvironmentFor child(L"USTAWNIK_INSTALLER_CHILD", L"1");
        running = hashing.Hold(Narrow(installer))->Start("/VERYSILENT");
    }
    DWORD childId = 0;
    ASSERT_TRUE(win32test::WaitUntil([&] {
        const std::string text = ReadWholeFile(record);
        const auto at = text.find("\tchild ");
        if (at != std::string::npos) childId = static_cast<DWORD>(std::stoul(text.substr(at + 7)));
        return childId != 0;
    }, 20s)) << ReadWholeFile(record);
    unique_process child(OpenProcess(SYNCHRONIZE, FALSE, childId));
    ASSERT_TRUE(child);
    EXPECT_FALSE(running->Wait(200).finished);

    running->EndTree();
    const ProgramExit exit = running->Wait(0);
    EXPECT_TRUE(exit.finished);
    EXPECT_EQ(WaitForSingleObject(child.get(), 10'000), WAIT_OBJECT_0);
    EXPECT_TRUE(win32test::WaitUntil([&] { return DeleteFileW(installer.c_str()) != FALSE; }, 10s));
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

namespace {
// The administrators' folders: made where nothing above is a link, and the
// installer's log read back.
TEST(ProtectedFolder, MadeBelowPlainFoldersAndReadBack) {
    TempFolder folder;
    Win32LogFiles files;
    const std::string made = Narrow(folder.Path() + L"\\Ustawnik");
    files.CreateProtectedFolder(made, ForeignFolder::KeepContents);
    files.CreateProtectedFolder(made + "\\instalator", ForeignFolder::KeepContents);
    EXPECT_TRUE(GetFileAttributesW(Widen(made + "\\instalator").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(files.ReadStart(made + "\\instalator.log", 100));
    const std::string text = "Log opened.\r\nNeed to restart Windows? Yes\r\n";
    const std::wstring log = folder.Create(L"Ustawnik\\instalator.log", text);
    EXPECT_EQ(files.ReadStart(Narrow(log), 11), "Log opened.");
    EXPECT_EQ(files.ReadStart(Narrow(log), 1000), text);
    EXPECT_THROW(files.CreateProtectedFolder("\\\\serwer\\udzial\\Ustawnik", ForeignFolder::KeepContents), PlatformError);
}
}  // namespace

namespace {
// A folder reached through a link is refused, wherever the link is on the way.
TEST(ProtectedFolder, RefusedBelowALink) {
    TempFolder folder;
    const std::wstring target = folder.Path() + L"\\elsewhere";
    const std::wstring link = folder.Path() + L"\\link";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no directory link here: " << GetLastError();
    // Windows reports the link as a reparse point; Wine makes it but then
    // cannot read its attributes (error 2). Refused either way.
    Win32LogFiles files;
    EXPECT_THROW(files.CreateProtectedFolder(Narrow(link + L"\\Ustawnik"), ForeignFolder::KeepContents), PlatformError);
    EXPECT_THROW(files.CreateProtectedFolder(Narrow(link + L"\\Ustawnik\\instalator"), ForeignFolder::KeepContents), PlatformError);
    EXPECT_EQ(GetFileAttributesW((target + L"\\Ustawnik").c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveDirectoryW(link.c_str());
}
}  // namespace
