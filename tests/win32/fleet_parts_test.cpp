// The action log's files, the run's facts and a waited program, through the
// real system calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/win32/win32_platform.h"
#include "platform/errors.h"
#include "platform/win32/folder_takeover.h"
#include "platform/win32/text.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

struct FleetParts : ::testing::Test {
    Win32Platform windows;
    Platform& platform = windows.platform();
    TempFolder temp;
    std::string Path(const std::wstring& name) const { return Utf8(temp.Path() + L"\\" + name); }
};

std::string Contents(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(FleetParts, TheLogFolderIsMadeWithItsOwnAccessListAndAppendsAddUp) {
    const std::string folder = Path(L"Ustawnik");
    platform.logFiles.CreateProtectedFolder(folder, ForeignFolder::KeepContents);
    platform.logFiles.CreateProtectedFolder(folder, ForeignFolder::KeepContents);  // an existing plain folder is fine
    // The access list itself is not checked here: Wine 8 on this machine keeps
    // no security descriptor given to CreateDirectoryW and reads back its
    // default (SYSTEM and the user, full control).
    EXPECT_TRUE(GetFileAttributesW(Widen(folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    const std::string log = folder + "\\Ustawnik.log";
    EXPECT_EQ(platform.logFiles.FileSize(log), 0u);
    platform.logFiles.Append(log, "jeden\r\n");
    platform.logFiles.Append(log, "dwa\r\n");
    EXPECT_EQ(platform.logFiles.FileSize(log), 12u);
    EXPECT_EQ(Contents(log), "jeden\r\ndwa\r\n");
    platform.logFiles.Rotate(log, folder + "\\Ustawnik.1.log");
    EXPECT_EQ(Contents(folder + "\\Ustawnik.1.log"), "jeden\r\ndwa\r\n");
    EXPECT_EQ(platform.logFiles.FileSize(log), 0u);
    EXPECT_FALSE(platform.logFiles.CommonDataFolder().empty());
}

// A second name planted for another file is not written through.
TEST_F(FleetParts, AHardLinkPlantedAsTheLogIsRefused) {
    const std::wstring victim = temp.Create(L"system.ini", "keep");
    const std::string log = Path(L"Ustawnik.log");
    ASSERT_TRUE(CreateHardLinkW(Widen(log).c_str(), victim.c_str(), nullptr));
    EXPECT_THROW(platform.logFiles.Append(log, "x\r\n"), PlatformError);
    EXPECT_EQ(Contents(Utf8(victim)), "keep");
}

// A folder a user made before the program's first run: taken over by the
// administrators and emptied, hidden and read-only files and folders too.
// (Whose it is cannot be shown here: under Wine every file's owner is the
// account the program runs as, which counts as trusted.)
TEST_F(FleetParts, AFolderTakenOverIsEmptied) {
    const std::string folder = Path(L"Ustawnik");
    platform.logFiles.CreateProtectedFolder(folder, ForeignFolder::KeepContents);
    EXPECT_TRUE(OwnedByTrustedAccount(folder));
    const std::wstring wide = Widen(folder);
    temp.Create(L"Ustawnik\\version.dll", "planted");
    ASSERT_TRUE(CreateDirectoryW((wide + L"\\podfolder").c_str(), nullptr));
    temp.Create(L"Ustawnik\\podfolder\\a.dll", "planted");
    const std::wstring hidden = temp.Create(L"Ustawnik\\ukryty.dll", "planted");
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    TakeOverFolder(folder, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BU)", true);
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((wide + L"\\*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int entries = 0;
    do {
        if (std::wstring(entry.cFileName) != L"." && std::wstring(entry.cFileName) != L"..") ++entries;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    EXPECT_EQ(entries, 0);
}

TEST_F(FleetParts, AFileInPlaceOfTheFolderIsRefused) {
    temp.Create(L"Ustawnik", "not a folder");
    EXPECT_THROW(platform.logFiles.CreateProtectedFolder(Path(L"Ustawnik"), ForeignFolder::KeepContents), PlatformError);
}

// The machine's lock: held by one holder at a time, taken once its holder
// lets go or ends without letting go, in the global namespace.
TEST_F(FleetParts, TheMachineLockHasOneHolderAndOutlivesNoThread) {
    const std::string name = "Ustawnik.Test." + std::to_string(GetCurrentProcessId());
    const auto fromAnotherThread = [&](unsigned timeoutMs) {
        bool taken = false;
        std::thread([&] { taken = platform.session.AcquireMachineLock(name, timeoutMs) != nullptr; }).join();
        return taken;
    };
    {
        auto held = platform.session.AcquireMachineLock(name, 0);
        ASSERT_TRUE(held);
        EXPECT_FALSE(fromAnotherThread(0));
        EXPECT_FALSE(fromAnotherThread(50));
        const HANDLE global = OpenMutexW(SYNCHRONIZE, FALSE, Widen("Global\\" + name).c_str());
        EXPECT_NE(global, nullptr);  // every session's copies meet in one namespace
        if (global) CloseHandle(global);
    }
    EXPECT_TRUE(fromAnotherThread(0));  // let go on release
    // A holder that ends without letting go (a killed run) leaves it free.
    std::thread([&] { (void)platform.session.AcquireMachineLock(name, 0).release(); }).join();
    EXPECT_TRUE(platform.session.AcquireMachineLock(name, 0));
}

TEST_F(FleetParts, TheTemporaryFolderHasNoTrailingBackslash) {
    const std::string folder = platform.logFiles.TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(GetFileAttributesW(Widen(folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// A report on a share is read while its writer may be renaming a new one
// over it; its size comes with it, so a huge file costs one bounded read.
TEST_F(FleetParts, AReportsStartIsReadWithItsWholeSize) {
    const std::wstring report = temp.Create(L"STANOWISKO-07.json", "{\"computer\": \"Ż\"}");
    const HANDLE writer = CreateFileW(report.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const FileStart whole = platform.files.ReadFileStart(Utf8(report), 1024);
    EXPECT_EQ(whole.bytes, "{\"computer\": \"Ż\"}");
    EXPECT_EQ(whole.size, whole.bytes.size());
    const FileStart start = platform.files.ReadFileStart(Utf8(report), 5);
    EXPECT_EQ(start.bytes, "{\"com");
    EXPECT_EQ(start.size, whole.size);
    CloseHandle(writer);
    EXPECT_THROW(platform.files.ReadFileStart(Path(L"brak.json"), 10), PlatformError);
    EXPECT_THROW(platform.files.ReadFileStart(Utf8(temp.Path()), 10), PlatformError);
}

TEST_F(FleetParts, TheWindowsVersionHasItsBuildNumber) {
    const OsVersion v = platform.system.Version();
    EXPECT_GE(v.major, 5u);
    EXPECT_GT(v.build, 0u);
}

TEST_F(FleetParts, TheRunsFacts) {
    const LocalTime now = platform.session.Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.offsetMinutes, -14 * 60);
    EXPECT_LE(now.offsetMinutes, 14 * 60);
    EXPECT_EQ(platform.session.ProcessId(), GetCurrentProcessId());
    EXPECT_FALSE(platform.session.ComputerName().empty());
    EXPECT_NE(platform.session.UserName().find('\\'), std::string::npos);
    EXPECT_TRUE(platform.session.Elevated());  // Wine runs every process elevated
}

TEST_F(FleetParts, AProgramIsWaitedForWithItsExitCodeOrLeftRunningAtTheBound) {
    const std::string standin = Utf8(FixturePath(L"FBServer.EXE"));
    // The stand-in run as an application with a short life ends on its own.
    const ProgramExit quick = platform.programWaits.StartAndWait(standin, "-a -t 1", 10'000);
    EXPECT_TRUE(quick.finished);
    const ProgramExit bounded = platform.programWaits.StartAndWait(standin, "-a -t 1", 100);
    EXPECT_FALSE(bounded.finished);
    Sleep(1500);  // its server window must be gone before the next test looks for servers
    EXPECT_THROW(platform.programWaits.StartAndWait(Path(L"brak.exe"), "", 1000), PlatformError);
}
}  // namespace
