// Rights, files and the machine's facts, through the real system calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <memory>
#include <regex>
#include <vector>

#include "runs/command_line.h"
#include "app/win32/win32_platform.h"
#include "platform/win32/process_token.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"
#include "server/uInfo.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

struct SystemTest : ::testing::Test {
    Win32Platform windows;
    Platform& platform = windows.platform();
};

TEST_F(SystemTest, TheServiceManagerOpensWithEveryRight) {
    // Under Wine every process is elevated; the refusal is tested in the simulation.
    EXPECT_NO_THROW(platform.services.OpenWithAllAccess());
}

unique_file Hold(const std::wstring& path, DWORD access, DWORD share) {
    unique_file file(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ADD_FAILURE() << "cannot hold " << Utf8(path) << " open: error " << GetLastError();
    return file;
}

TEST_F(SystemTest, AnExclusiveOpenFailsWhileAnyoneHoldsTheFile) {
    TempFolder folder;
    struct Case {
        const char* name;
        DWORD access;  // 0: the file is not held
        DWORD share;
        bool fails;
    } cases[] = {
        {"not held", 0, 0, false},
        {"held for reading, no sharing", GENERIC_READ, 0, true},
        {"held for reading, shared for reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"held for writing, shared for everything", GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = folder.Create(L"held.dll");
        unique_file holder;
        if (c.access != 0) holder = Hold(file, c.access, c.share);
        EXPECT_EQ(platform.files.OpenExclusiveFails(Utf8(file)), c.fails);
    }
    // Once the holder lets go, the file opens again.
    const std::wstring file = folder.Create(L"released.dll");
    Hold(file, GENERIC_READ, 0).reset();
    EXPECT_FALSE(platform.files.OpenExclusiveFails(Utf8(file)));
}

bool StillOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// put() closes what was held before the call writes its handle, which is
// then owned as one given to the constructor; release() lets go of one
// without closing it. (A closed handle's value is soon given out again: it
// proves nothing once a new handle has been made.)
TEST_F(SystemTest, PutClosesWhatWasHeldAndReleaseClosesNothing) {
    TempFolder folder;
    const std::wstring file = folder.Create(L"held.dll");
    unique_file held = Hold(file, GENERIC_READ, 0);
    ASSERT_TRUE(platform.files.OpenExclusiveFails(Utf8(file)));
    const HANDLE* slot = held.put();
    EXPECT_EQ(*slot, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(held);
    EXPECT_FALSE(platform.files.OpenExclusiveFails(Utf8(file)));

    unique_event event;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), event.put(), 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(event);
    const HANDLE owned = event.get();
    event.reset();
    EXPECT_FALSE(StillOpen(owned));

    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), event.put(), 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    const HANDLE released = event.get();
    EXPECT_EQ(event.release(), released);
    EXPECT_FALSE(event);
    event.reset();
    EXPECT_TRUE(StillOpen(released));
    unique_process(released).reset();
    EXPECT_FALSE(StillOpen(released));

    unique_hkey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ustawnik\\no such key", 0, KEY_READ, key.put()),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key);
}

// The account the program runs as, read once from its token for the user's
// name, the log's temporary folder and the writers of a server's folder.
TEST_F(SystemTest, TheProgramsOwnAccountComesFromItsToken) {
    std::vector<BYTE> sid = ProcessUserSid();
    ASSERT_TRUE(IsValidSid(sid.data()));
    EXPECT_EQ(GetLengthSid(sid.data()), sid.size());
    EXPECT_FALSE(IsWellKnownSid(sid.data(), WinLocalSystemSid));
    EXPECT_FALSE(platform.session.UserName().empty());
    EXPECT_TRUE(OwnToken(TOKEN_QUERY));
}

TEST_F(SystemTest, FilesAndFoldersAreToldApart) {
    TempFolder folder;
    const std::wstring file = folder.Create(L"plik ząb.txt");
    struct Case {
        std::wstring path;
        bool file;
        bool directory;
    } cases[] = {
        {file, true, false},
        {folder.Path(), false, true},
        {folder.Path() + L"\\", false, true},
        {folder.Path() + L"\\missing.txt", false, false},
        {folder.Path() + L"\\missing\\", false, false},
        {L"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        EXPECT_EQ(platform.files.FileExists(Utf8(c.path)), c.file);
        EXPECT_EQ(platform.files.DirectoryExists(Utf8(c.path)), c.directory);
    }
}

TEST_F(SystemTest, FactsAboutThisMachine) {
    EXPECT_EQ(platform.system.IsWow64Process(), Wow64Answer::No);  // a 64-bit process
    const OsVersion version = platform.system.Version();
    EXPECT_EQ(version.platformId, 2u);
    EXPECT_GE(version.major, 5u);
    EXPECT_GE(platform.system.ProcessorCount(), 1u);

    TSerwerInfo info{platform};
    EXPECT_FALSE(info.IsWow64());
    EXPECT_EQ(info.GetPlatformId(), 2u);
    EXPECT_EQ(info.IsMultiProcessor(), platform.system.ProcessorCount() > 1);
}

// The waits' clock counts the time that passed, pauses and calls alike.
// The test prefix's window station is the visible WinSta0; SYSTEM's at
// startup and a service's are not (shown natively through the simulation).
TEST_F(SystemTest, ThisSessionHasAnInteractiveDesktop) {
    EXPECT_TRUE(platform.session.InteractiveDesktop());
    USEROBJECTFLAGS flags{};
    ASSERT_TRUE(GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, nullptr));
    EXPECT_TRUE(flags.dwFlags & WSF_VISIBLE);
}

TEST_F(SystemTest, TheMonotonicClockFollowsThePauses) {
    const std::uint64_t start = platform.system.MonotonicMilliseconds();
    platform.system.Pause(60);
    const std::uint64_t after = platform.system.MonotonicMilliseconds();
    EXPECT_GE(after - start, 40u);  // the tick moves in steps of up to 16 ms
    EXPECT_LT(after - start, 2000u);
}

TEST_F(SystemTest, TheTemporaryFolderEndsWithABackslashTheSystemFolderDoesNot) {
    const std::string temp = platform.system.TempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_TRUE(platform.files.DirectoryExists(temp));

    const std::string system = platform.system.SystemDirectory();
    ASSERT_GT(system.size(), 3u);
    EXPECT_NE(system.back(), '\\');
    EXPECT_TRUE(platform.files.FileExists(system + "\\kernel32.dll"));
}

TEST_F(SystemTest, LocalAddressesAreDottedIPv4) {
    // The machine may have no network at all: only the form is checked.
    const auto start = std::chrono::steady_clock::now();
    const auto addresses = platform.system.LocalHostAddresses();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    const std::regex dotted(R"((25[0-5]|2[0-4]\d|1?\d?\d)(\.(25[0-5]|2[0-4]\d|1?\d?\d)){3})");
    for (const std::string& address : addresses) EXPECT_TRUE(std::regex_match(address, dotted)) << address;
}


// The program splits its own command line so that a run without a window
// never loads the shell's library: the split must be the shell's.
TEST(CommandLineSplit, MatchesTheShellsOwn) {
    for (const char* line : {"\"C:\\Program Files\\U.exe\"-STATUS", "u \"abc\" d e", "u a\\\\\\b d\"e f\"g h",
                             "u a\\\\\\\"b c d", "u a\\\\\\\\\"b c\" d e", "u a\"b\"\" c d", "u \"\"\"a\"\"\" b",
                             "u \"\" x\t\ty  ", "u \"a b", "u -SUMMARY=\"\\\\serwer\\r ze stanowisk\\\\\" -OUT=C:\\w",
                             "u \"Zażółć gęślą\" \"\"\"\"\"\" a\"\"\"\"b"}) {
        int count = 0;
        const std::unique_ptr<LPWSTR, LocalFreeDeleter> argv(CommandLineToArgvW(Widen(line).c_str(), &count));
        ASSERT_TRUE(argv);
        std::vector<std::string> shells;
        for (int i = 1; i < count; ++i) shells.push_back(Narrow(argv.get()[i]));
        EXPECT_EQ(SplitCommandLine(line), shells) << line;
    }
}
}  // namespace
