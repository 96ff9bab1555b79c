// The server directories as TSerwerInfo reads them from the real registry.
#include <gtest/gtest.h>

#include <optional>

#include "platform/errors.h"
#include "app/win32/win32_platform.h"
#include "server/uInfo.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

const std::wstring FirebirdKey = L"Software\\Firebird Project\\Firebird Server\\Instances";
const std::wstring FirebirdWow64Key = L"Software\\Wow6432Node\\Firebird Project\\Firebird Server\\Instances";
const std::wstring InterBaseKey = L"Software\\Borland\\InterBase\\CurrentVersion";

struct RegistryTest : ::testing::Test {
    Win32Platform windows;
    TSerwerInfo info{windows.platform()};
};

TEST_F(RegistryTest, A64BitProcessReadsThePlainFirebirdKey) {
    ScopedRegistryValue plain(FirebirdKey, L"DefaultInstance");
    ScopedRegistryValue wow64(FirebirdWow64Key, L"DefaultInstance");
    plain.SetString(L"C:\\Program Files\\Firebird\\Firebird_2_5\\");
    wow64.SetString(L"C:\\Program Files (x86)\\Firebird\\Firebird_2_5");

    EXPECT_FALSE(info.IsWow64());
    EXPECT_EQ(info.GetServerRegistryKey(skFirebird), Utf8(FirebirdKey));
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "C:\\Program Files\\Firebird\\Firebird_2_5\\");

    // The 32-bit view's value is never a fallback for this process.
    plain.Remove();
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "");
}

TEST_F(RegistryTest, InterBaseAndBothReadTheRootDirectory) {
    ScopedRegistryValue root(InterBaseKey, L"RootDirectory");
    ScopedRegistryValue server(InterBaseKey, L"ServerDirectory");
    ScopedRegistryValue firebird(FirebirdKey, L"DefaultInstance");
    root.SetString(L"C:\\Program Files\\Borland\\InterBase");
    server.SetString(L"C:\\Program Files\\Borland\\InterBase\\Bin\\");
    firebird.SetString(L"C:\\Firebird");

    for (TServerKind kind : {skInterBase, skBoth}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(info.GetServerRegistryKey(kind), Utf8(InterBaseKey));
        EXPECT_EQ(info.GetServerDirectory(kind), "C:\\Program Files\\Borland\\InterBase");
    }
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "C:\\Firebird");
}

TEST_F(RegistryTest, MissingKeyOrValueGivesEmptyText) {
    // The test prefix has no server installed.
    ASSERT_FALSE(RegistryKeyExists(FirebirdKey));
    ASSERT_FALSE(RegistryKeyExists(InterBaseKey));
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "");
    EXPECT_EQ(info.GetServerDirectory(skInterBase), "");

    // The keys exist, holding every value but the one asked for.
    ScopedRegistryValue firebirdOther(FirebirdKey, L"DefaultInstanceX");
    ScopedRegistryValue interBaseServer(InterBaseKey, L"ServerDirectory");
    firebirdOther.SetString(L"C:\\Firebird");
    interBaseServer.SetString(L"C:\\InterBase\\Bin\\");
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "");
    EXPECT_EQ(info.GetServerDirectory(skInterBase), "");
}

TEST_F(RegistryTest, StringTypesReadAsStoredOtherTypesRaise) {
    const DWORD one = 1;
    const ULONGLONG big = 1;
    const std::vector<BYTE> dword(reinterpret_cast<const BYTE*>(&one), reinterpret_cast<const BYTE*>(&one + 1));
    const std::vector<BYTE> qword(reinterpret_cast<const BYTE*>(&big), reinterpret_cast<const BYTE*>(&big + 1));
    const std::wstring multi = std::wstring(L"C:\\Firebird") + L'\0' + L"C:\\Other" + L'\0';
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        std::optional<std::string> expected;  // nullopt: PlatformError
    } cases[] = {
        {"REG_SZ", REG_SZ, RegistryText(L"C:\\Firebird\\"), "C:\\Firebird\\"},
        {"REG_SZ stored without its NUL", REG_SZ, RegistryText(L"C:\\Firebird", false), "C:\\Firebird"},
        {"REG_SZ empty", REG_SZ, RegistryText(L""), ""},
        {"REG_EXPAND_SZ, not expanded", REG_EXPAND_SZ, RegistryText(L"%SystemDrive%\\Firebird"),
         "%SystemDrive%\\Firebird"},
        {"REG_DWORD", REG_DWORD, dword, std::nullopt},
        {"REG_QWORD", REG_QWORD, qword, std::nullopt},
        {"REG_BINARY", REG_BINARY, {0x43, 0x3A}, std::nullopt},
        {"REG_MULTI_SZ", REG_MULTI_SZ, RegistryText(multi), std::nullopt},
    };
    ScopedRegistryValue value(FirebirdKey, L"DefaultInstance");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value.Set(c.type, c.data);
        if (c.expected)
            EXPECT_EQ(info.GetServerDirectory(skFirebird), *c.expected);
        else
            EXPECT_THROW(info.GetServerDirectory(skFirebird), PlatformError);
    }
}

TEST_F(RegistryTest, PolishLettersSurviveTheRead) {
    ScopedRegistryValue firebird(FirebirdKey, L"DefaultInstance");
    ScopedRegistryValue interBase(InterBaseKey, L"RootDirectory");
    firebird.SetString(L"C:\\Serwery\\Zażółć gęślą jaźń\\");
    interBase.SetString(L"D:\\BAZY\\ŻÓŁĆ ĘŚĄ ŹŃ");
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "C:\\Serwery\\Zażółć gęślą jaźń\\");
    EXPECT_EQ(info.GetServerDirectory(skInterBase), "D:\\BAZY\\ŻÓŁĆ ĘŚĄ ŹŃ");
}

}  // namespace
