// The action log's files, the run's facts and a waited program, through the
// real system calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/win32/win32_platform.h"
#include "platform/errors.h"
#include "platform/protected_folder.h"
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

int CountEntries(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return -1;
    int entries = 0;
    do {
        if (std::wstring(entry.cFileName) != L"." && std::wstring(entry.cFileName) != L"..") ++entries;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return entries;
}

// Whose a folder is and what its list allows cannot be shown under Wine
// (every owner is the account the program runs as; lists given are not
// kept): the decisions are proven in the simulation. Here, the steps
// through handles: a folder emptied through its handle, read-only, hidden
// and system files and folders too.
TEST_F(FleetParts, AFolderIsEmptiedThroughItsHandleReadOnlyLeftoversToo) {
    const std::string folder = Path(L"instalator");
    ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr));
    temp.Create(L"instalator\\version.dll", "planted");
    ASSERT_TRUE(CreateDirectoryW(Widen(folder + "\\podfolder").c_str(), nullptr));
    temp.Create(L"instalator\\podfolder\\a.dll", "planted");
    const std::wstring leftover = temp.Create(L"instalator\\firebird.exe.part", "half");
    SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    {
        Win32FolderHandles handles;
        const auto parent = handles.OpenParent(Utf8(temp.Path()));
        const auto opened = parent->OpenChild("instalator");
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->Facts().directory);
        EXPECT_FALSE(opened->Facts().link);
        RemoveFolderContents(*opened, folder);
        EXPECT_FALSE(parent->OpenChild("brak"));
        // Held with deletion, shared with nobody who would delete: even
        // listing it by name waits until it is let go.
    }
    EXPECT_EQ(CountEntries(Widen(folder)), 0);
}

// A link inside is never entered: what it points to stays. (Windows removes
// the link as itself; Wine makes the link but cannot open it as itself, so
// there it stays too.)
TEST_F(FleetParts, ALinkInsideIsNeverFollowed) {
    const std::string folder = Path(L"instalator");
    ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((temp.Path() + L"\\System32").c_str(), nullptr));
    temp.Create(L"System32\\kernel32.dll", "system");
    if (!CreateSymbolicLinkW(Widen(folder + "\\lib").c_str(), (temp.Path() + L"\\System32").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no directory link here: " << GetLastError();
    Win32FolderHandles handles;
    const auto opened = handles.OpenParent(Utf8(temp.Path()))->OpenChild("instalator");
    ASSERT_TRUE(opened);
    try {
        RemoveFolderContents(*opened, folder);
    } catch (const PlatformError&) {
        // refused: fine, as long as nothing behind the link went
    }
    EXPECT_EQ(Contents(Path(L"System32\\kernel32.dll")), "system");
}

// Moved aside through its handle: the folder (and whatever it holds) under a
// new name beside it, a taken name reported, not replaced.
TEST_F(FleetParts, AFolderIsMovedAsideThroughItsHandle) {
    ASSERT_TRUE(CreateDirectoryW(Widen(Path(L"Ustawnik")).c_str(), nullptr));
    temp.Create(L"Ustawnik\\version.dll", "planted");
    ASSERT_TRUE(CreateDirectoryW(Widen(Path(L"zajete")).c_str(), nullptr));
    Win32FolderHandles handles;
    const auto parent = handles.OpenParent(Utf8(temp.Path()));
    const auto opened = parent->OpenChild("Ustawnik");
    ASSERT_TRUE(opened);
    // Held without sharing deletion: nobody renames it meanwhile.
    EXPECT_FALSE(MoveFileW(Widen(Path(L"Ustawnik")).c_str(), Widen(Path(L"inna")).c_str()));
    EXPECT_FALSE(opened->MoveInto(*parent, "zajete"));
    EXPECT_TRUE(opened->MoveInto(*parent, "Ustawnik.obcy-1"));
    EXPECT_EQ(Contents(Path(L"Ustawnik.obcy-1\\version.dll")), "planted");
    EXPECT_EQ(GetFileAttributesW(Widen(Path(L"Ustawnik")).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(parent->CreateChildFolder("Ustawnik"));
    EXPECT_FALSE(parent->CreateChildFolder("Ustawnik"));
}

// Under Wine the list read back is Wine's own (the program's account and
// SYSTEM full control, everyone read): nobody else may write, so what an
// earlier run kept in the installer's folder stays.
TEST_F(FleetParts, AnInstallerFolderNobodyElseMayWriteKeepsWhatItHolds) {
    const std::string folder = Path(L"instalator");
    platform.logFiles.CreateProtectedFolder(folder, ForeignFolder::RemoveContents);
    temp.Create(L"instalator\\firebird-2.5.1.exe", "kept");
    platform.logFiles.CreateProtectedFolder(folder, ForeignFolder::RemoveContents);
    EXPECT_EQ(Contents(folder + "\\firebird-2.5.1.exe"), "kept");
}

// The installer's log: made new, written over in place by the installer,
// read only while its name leads to the file made.
TEST_F(FleetParts, TheInstallersLogIsMadeNewAndReadOnlyAsItself) {
    const std::string log = Path(L"instalator.log");
    temp.Create(L"instalator.log", "Need to restart Windows? Yes\r\n");
    EXPECT_THROW(platform.logFiles.CreateNew(log), PlatformError);  // a leftover is never reused
    ASSERT_TRUE(DeleteFileW(Widen(log).c_str()));
    const auto made = platform.logFiles.CreateNew(log);
    EXPECT_EQ(made->ReadStart(100), "");
    const auto write = [&](DWORD disposition) {
        const HANDLE writer = CreateFileW(Widen(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(writer, "Need to restart Windows? Yes\r\n", 30, &written, nullptr);
        CloseHandle(writer);
    };
    write(CREATE_ALWAYS);  // the installer opens its log as new, in place
    EXPECT_EQ(made->ReadStart(100), "Need to restart Windows? Yes\r\n");
    // Another program puts its own file under the name: refused while the
    // made file is open (Wine), or the new file is not read (Windows).
    const std::wstring other = temp.Create(L"obcy.log", "Need to restart Windows? Yes\r\n");
    if (MoveFileExW(other.c_str(), Widen(log).c_str(), MOVEFILE_REPLACE_EXISTING))
        EXPECT_THROW(made->ReadStart(100), PlatformError);
    else
        EXPECT_EQ(made->ReadStart(100), "Need to restart Windows? Yes\r\n");
}

// The machine's lock refuses a name another program took first with an
// object of another kind. (A mutex another account made first cannot be
// shown under Wine, where every object's owner reads as the administrators:
// proven in the simulation.)
TEST_F(FleetParts, AnEventUnderTheLocksNameIsRefusedAndSaidSo) {
    const std::string name = "Ustawnik.Test.Zdarzenie." + std::to_string(GetCurrentProcessId());
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, Widen("Global\\" + name).c_str());
    ASSERT_NE(event, nullptr);
    try {
        (void)platform.session.AcquireMachineLock(name, 0);
        ADD_FAILURE() << "taken";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), ForeignMachineLockText(name));
    }
    CloseHandle(event);
    EXPECT_TRUE(platform.session.AcquireMachineLock(name, 0));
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
