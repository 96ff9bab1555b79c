// Hashing, drives and folder listings, and the proxy values of the registry.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/win32/drives_win32.h"
#include "platform/win32/hashing_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/text.h"
#include "tests/win32/installer/installer_test_support.h"
#include "tests/win32/win32_test_support.h"

using namespace installertest;
using win32test::TempFolder;

namespace {
TEST(Hashing, Sha256OfKnownTexts) {
    TempFolder folder;
    Win32Hashing hashing;
    const std::wstring empty = folder.Create(L"empty.bin", "");
    const std::wstring abc = folder.Create(L"abc.bin", "abc");
    EXPECT_EQ(hashing.FileSha256(Narrow(empty)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hashing.FileSha256(Narrow(abc)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::wstring big = folder.Create(L"big.bin", std::string(1'000'000, 'a'));
    EXPECT_EQ(hashing.FileSha256(Narrow(big)), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_THROW(hashing.FileSha256(Narrow(folder.Path() + L"\\missing.bin")), PlatformError);
}

TEST(Drives, FixedDiskAndMissingDrive) {
    Win32Drives drives;
    EXPECT_EQ(drives.DriveType("C:\\"), 3u);  // DRIVE_FIXED
    EXPECT_LE(drives.DriveType("Q:\\"), 1u);  // no such root
}

TEST(Drives, FirstNameAsStoredAndEntriesWithoutHiddenOnes) {
    TempFolder folder;
    Win32Drives drives;
    const std::string root = Narrow(folder.Path()) + "\\";
    folder.Create(L"FIREBIRD-2.5.1.EXE");
    CreateDirectoryW((folder.Path() + L"\\widoczny").c_str(), nullptr);
    CreateDirectoryW((folder.Path() + L"\\ukryty").c_str(), nullptr);
    SetFileAttributesW((folder.Path() + L"\\ukryty").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW((folder.Path() + L"\\systemowy").c_str(), nullptr);
    SetFileAttributesW((folder.Path() + L"\\systemowy").c_str(), FILE_ATTRIBUTE_SYSTEM);

    EXPECT_EQ(drives.FindFirstName(root + "firebird-2.5.1.exe"), "FIREBIRD-2.5.1.EXE");
    EXPECT_EQ(drives.FindFirstName(root + "widoczny"), "widoczny");
    EXPECT_EQ(drives.FindFirstName(root + "brak.exe"), std::nullopt);

    std::vector<std::string> seen;
    drives.VisitEntries(root + "*.*", [&](const FolderEntry& e) {
        seen.push_back(e.name + (e.directory ? "\\" : ""));
        return true;
    });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"..\\", ".\\", "FIREBIRD-2.5.1.EXE", "widoczny\\"}));

    int visits = 0;
    drives.VisitEntries(root + "*.*", [&](const FolderEntry&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);
    SetFileAttributesW((folder.Path() + L"\\ukryty").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW((folder.Path() + L"\\systemowy").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Registry, RawValuesOfTheInternetSettings) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    ScopedInternetSetting server(L"ProxyServer"), enable(L"ProxyEnable");
    Win32Registry registry;
    server.SetString(L"proxy.example:8080");
    enable.SetDword(1);
    const auto text = registry.ReadRawValue(RootKey::CurrentUser, key, "ProxyServer", 257);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), std::string("proxy.example:8080") + '\0');
    EXPECT_EQ(registry.ReadRawValue(RootKey::CurrentUser, key, "ProxyEnable", 4),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));

    server.SetString(std::wstring(300, L'x'));  // longer than the buffer
    EXPECT_EQ(registry.ReadRawValue(RootKey::CurrentUser, key, "ProxyServer", 257), std::nullopt);
    server.Remove();
    EXPECT_EQ(registry.ReadRawValue(RootKey::CurrentUser, key, "ProxyServer", 257), std::nullopt);
    EXPECT_EQ(registry.ReadRawValue(RootKey::CurrentUser, key + "\\Brak", "ProxyServer", 257), std::nullopt);
}
}  // namespace
