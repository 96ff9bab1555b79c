// The copy of an installer's source, the removal of what a copy left, who may
// change a folder, and the user's proxy read whole: as Windows (here Wine)
// does them.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/hashing_win32.h"
#include "platform/win32/http_win32.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"
#include "server/folder_writers.h"
#include "tests/win32/installer/installer_test_support.h"
#include "tests/win32/win32_test_support.h"

using namespace installertest;
using win32test::TempFolder;

namespace {
constexpr std::uint64_t Ceiling = 256ull * 1024 * 1024;

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// A CD's file is read-only; its copy carries only the bytes, and its digest
// is of the bytes copied.
TEST(SourceCopy, OnlyTheBytesOfAReadOnlySource) {
    TempFolder folder;
    Win32FileSystem files;
    const std::wstring source = folder.Create(L"firebird-2.5.1.exe", std::string(200'000, 'a'));
    ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const std::wstring copy = folder.Path() + L"\\firebird-2.5.1.exe.part";
    const std::string digest = files.CopyToNewFile(Narrow(source), Narrow(copy), Ceiling);
    EXPECT_EQ(digest, Win32Hashing().FileSha256(Narrow(source)));
    EXPECT_EQ(ReadWholeFile(copy), std::string(200'000, 'a'));
    EXPECT_EQ(AttributesOf(copy) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    // The copy is new or nothing: an existing name is neither replaced nor changed.
    folder.Create(L"taken.part", "kept");
    EXPECT_THROW(files.CopyToNewFile(Narrow(source), Narrow(folder.Path() + L"\\taken.part"), Ceiling), PlatformError);
    EXPECT_EQ(ReadWholeFile(folder.Path() + L"\\taken.part"), "kept");
    SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A sparse file of 300 MB costs its maker nothing: it is refused by its size
// before anything is written, at once.
TEST(SourceCopy, ASourceBeyondTheCeilingIsRefusedBeforeAnyCopy) {
    TempFolder folder;
    Win32FileSystem files;
    const std::wstring source = folder.Path() + L"\\firebird-2.5.1.exe";
    {
        unique_file file(CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        size.QuadPart = 300LL * 1024 * 1024;
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    const std::wstring copy = folder.Path() + L"\\copy.part";
    const ULONGLONG begun = GetTickCount64();
    EXPECT_THROW(files.CopyToNewFile(Narrow(source), Narrow(copy), Ceiling), FileTooLarge);
    EXPECT_LT(GetTickCount64() - begun, 2000u);
    EXPECT_EQ(AttributesOf(copy), INVALID_FILE_ATTRIBUTES);
    // A missing source is an error too, and leaves nothing.
    EXPECT_THROW(files.CopyToNewFile(Narrow(folder.Path() + L"\\missing.exe"), Narrow(copy), Ceiling), PlatformError);
    EXPECT_EQ(AttributesOf(copy), INVALID_FILE_ATTRIBUTES);
}

// What a copy left goes, read-only or not; one another program holds open
// stays, and the error names it.
TEST(SourceCopy, ALeftoverIsRemovedOrTheErrorNamesIt) {
    TempFolder folder;
    Win32FileSystem files;
    const std::wstring leftover = folder.Create(L"firebird-2.5.1.exe.part", "old");
    ASSERT_TRUE(SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_READONLY));
    files.RemoveLeftoverFile(Narrow(leftover));
    EXPECT_EQ(AttributesOf(leftover), INVALID_FILE_ATTRIBUTES);
    files.RemoveLeftoverFile(Narrow(leftover));  // none: nothing to do

    const std::wstring held = folder.Create(L"held.part", "held");
    unique_file other(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other);
    try {
        files.RemoveLeftoverFile(Narrow(held));
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find(Narrow(held)), std::string::npos) << e.what();
    }
    other.reset();
    EXPECT_NE(AttributesOf(held), INVALID_FILE_ATTRIBUTES);
}

// Wine keeps no access list of its own: a folder made here is the program's
// account's, SYSTEM's and everyone's to read, which the check trusts, so the
// switch and the copy work under Wine as before. (The refusals themselves are
// proven in the simulation.)
TEST(FolderWriters, AFolderTheProgramMadeIsTrusted) {
    TempFolder folder;
    Win32FileSystem files;
    folder.Create(L"fbclient.dll");
    CreateDirectoryW((folder.Path() + L"\\Bin").c_str(), nullptr);
    const FileWriters writers = files.Writers(Narrow(folder.Path()));
    ASSERT_FALSE(writers.accounts.empty());
    EXPECT_EQ(writers.accounts.front().sid, writers.programAccount);
    EXPECT_FALSE(FirstUntrustedWriter(files, ServerFolderPaths(Narrow(folder.Path()), {"fbclient.dll"})));
    EXPECT_THROW(files.Writers(Narrow(folder.Path() + L"\\missing")), PlatformError);
}

// A proxy switched on only in the values ProxyEnable and ProxyServer counts,
// read whole however long.
TEST(UserProxy, ValuesOfAnyLength) {
    ScopedInternetSetting server(L"ProxyServer"), enable(L"ProxyEnable");
    const std::string longList = "ftp=" + std::string(300, 'f') + ".example:21;http=127.0.0.1:3128";
    server.SetString(Widen(longList));
    enable.SetDword(1);
    Win32HttpClient client;
    EXPECT_EQ(client.UserProxy().proxy, longList);
    enable.SetDword(0);
    EXPECT_EQ(client.UserProxy().proxy, std::nullopt);
}
}  // namespace
