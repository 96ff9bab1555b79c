// Version strings of real files, read through the system's version resource calls.
#include <gtest/gtest.h>

#include "app/win32/win32_platform.h"
#include "server/uInfo.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

struct VersionInfoTest : ::testing::Test {
    Win32Platform windows;
    TSerwerInfo info{windows.platform()};
};

TEST_F(VersionInfoTest, VersionStringsOfTheStandIns) {
    struct Case {
        const wchar_t* file;
        const char* productVersion;
        const char* fileVersion;
    } cases[] = {
        {L"FBServer.EXE", "2.5.1.26351", "6.3.1.26351"},
        {L"fb_inet_server.exe", "2.5.1.26351", "6.3.1.26351"},
        {L"IBServer.EXE", "1.00.000", "6.0.1.6"},
        {L"fixture_client.dll", "2.5.1.26351", "6.3.1.26351"},
    };
    for (const Case& c : cases) {
        const std::string path = Utf8(FixturePath(c.file));
        SCOPED_TRACE(path);
        EXPECT_EQ(info.GetFileVersionString(path, true), c.productVersion);
        EXPECT_EQ(info.GetFileVersionString(path, false), c.fileVersion);
    }
}

TEST_F(VersionInfoTest, OnlyTheFirstTranslationCounts) {
    const std::string path = Utf8(FixturePath(L"FBServer.EXE"));
    // The file lists two translations, and the second one's block, stored
    // first, holds other strings.
    const auto resource = windows.platform().versions.Read(path);
    ASSERT_TRUE(resource);
    const auto translations = resource->Translations();
    ASSERT_EQ(translations.size(), 2u);
    EXPECT_EQ(translations[0].language, 0x0409);
    EXPECT_EQ(translations[0].codePage, 1200);
    EXPECT_EQ(translations[1].language, 0x0415);
    EXPECT_EQ(translations[1].codePage, 1250);
    EXPECT_EQ(resource->QueryString("\\StringFileInfo\\041504e2\\ProductVersion"), "9.9.9.9");

    EXPECT_EQ(info.GetFileVersionString(path, true), "2.5.1.26351");
}

TEST_F(VersionInfoTest, ResourceStringsKeepPolishLetters) {
    const auto resource = windows.platform().versions.Read(Utf8(FixturePath(L"IBServer.EXE")));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->QueryString("\\StringFileInfo\\041504e2\\FileDescription"),
              "InterBase Server — zastępca, tłumaczenie drugie");
    EXPECT_EQ(resource->QueryString("\\StringFileInfo\\040904b0\\NoSuchString"), std::nullopt);
}

TEST_F(VersionInfoTest, NothingToReadGivesEmptyText) {
    const std::string cases[] = {
        Utf8(KeepwarmPath()),                          // a program without a version resource
        Utf8(FixturePath(L"no_such_file.exe")),        // no file
        Utf8(FixturesFolder()),                        // a folder
        "",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(info.GetFileVersionString(path, true), "");
        EXPECT_EQ(info.GetFileVersionString(path, false), "");
    }
    EXPECT_EQ(windows.platform().versions.Read(Utf8(KeepwarmPath())), nullptr);
}

// A bare name is the system folder's, the only place libraries are loaded
// from: a copy in the current folder is not read.
TEST_F(VersionInfoTest, ABareNameIsTheSystemFoldersFile) {
    ScopedCurrentDirectory inFixtures(FixturesFolder());
    EXPECT_EQ(info.GetFileVersionString("fixture_client.dll", true), "");
    EXPECT_EQ(windows.platform().versions.Stamp("fixture_client.dll"), std::nullopt);
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring inSystem = std::wstring(system, length) + L"\\ustawnik_test_version.dll";
    ASSERT_TRUE(CopyFileW(FixturePath(L"fixture_client.dll").c_str(), inSystem.c_str(), FALSE));
    EXPECT_EQ(info.GetFileVersionString("ustawnik_test_version.dll", true), "2.5.1.26351");
    const auto stamp = windows.platform().versions.Stamp("ustawnik_test_version.dll");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->path, Utf8(inSystem));
    DeleteFileW(inSystem.c_str());
}

// A version kept from an earlier read is given only while the file's stamp
// holds: another file copied over it is read anew, a removed one is no more.
TEST_F(VersionInfoTest, AKeptVersionFollowsTheFile) {
    TempFolder folder;
    const std::wstring copy = folder.Path() + L"\\server.exe";
    const std::string path = Utf8(copy);
    ASSERT_TRUE(CopyFileW(FixturePath(L"FBServer.EXE").c_str(), copy.c_str(), FALSE));
    const auto first = windows.platform().versions.Stamp(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(info.GetFileVersionString(path, false), "6.3.1.26351");

    ASSERT_TRUE(CopyFileW(FixturePath(L"IBServer.EXE").c_str(), copy.c_str(), FALSE));
    EXPECT_NE(windows.platform().versions.Stamp(path), first);
    EXPECT_EQ(info.GetFileVersionString(path, false), "6.0.1.6");

    ASSERT_TRUE(DeleteFileW(copy.c_str()));
    EXPECT_EQ(windows.platform().versions.Stamp(path), std::nullopt);
    EXPECT_EQ(info.GetFileVersionString(path, false), "");
}

}  // namespace
