// Loading the client library for real: outcomes, the message of
// CheckClientLibrary, and the caller's floating-point control words.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "platform/win32/library_loader_win32.h"
#include "app/win32/win32_platform.h"
#include "server/uInfo.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

// The x87 control word and the SSE control and status register.
struct ControlWords {
    unsigned short x87 = 0;
    unsigned int mxcsr = 0;
    friend bool operator==(const ControlWords&, const ControlWords&) = default;
};

std::ostream& operator<<(std::ostream& out, const ControlWords& w) {
    return out << std::hex << "{x87 0x" << w.x87 << ", mxcsr 0x" << w.mxcsr << "}" << std::dec;
}

ControlWords CurrentControlWords() {
    ControlWords w;
    __asm__ __volatile__("fnstcw %0" : "=m"(w.x87));
    w.mxcsr = _mm_getcsr() & 0xFFC0;  // without the sticky exception flags
    return w;
}

void SetControlWords(const ControlWords& w) {
    __asm__ __volatile__("fldcw %0" : : "m"(w.x87));
    _mm_setcsr(w.mxcsr);
}

// Rounding down, in both units: neither the system's default nor the stand-in library's.
constexpr ControlWords CallersWords{0x067F, 0x3F80};

// Puts back the control words the test found, whatever the test left.
class ScopedControlWords {
public:
    ScopedControlWords() : saved_(CurrentControlWords()) {}
    ~ScopedControlWords() { SetControlWords(saved_); }

private:
    ControlWords saved_;
};

bool IsLoaded(const std::wstring& module) { return GetModuleHandleW(module.c_str()) != nullptr; }

TEST(LibraryLoaderTest, TheStandInLibraryChangesTheControlWordsAsItLoads) {
    // Without this the next test could not fail.
    ScopedControlWords restore;
    SetControlWords(CallersWords);
    const HMODULE library = LoadLibraryW(FixturePath(L"fixture_client.dll").c_str());
    ASSERT_NE(library, nullptr);
    const ControlWords after = CurrentControlWords();
    FreeLibrary(library);
    EXPECT_NE(after.x87, CallersWords.x87);
    EXPECT_NE(after.mxcsr, CallersWords.mxcsr);
}

TEST(LibraryLoaderTest, TryLoadKeepsTheCallersControlWordsAndFreesTheLibrary) {
    ScopedControlWords restore;
    Win32LibraryLoader loader;
    const std::wstring path = FixturePath(L"fixture_client.dll");
    SetControlWords(CallersWords);
    EXPECT_EQ(loader.TryLoadFromSystemFolder(Utf8(path)), LibraryLoadOutcome::Loaded);
    EXPECT_EQ(CurrentControlWords(), CallersWords);
    EXPECT_FALSE(IsLoaded(path));
}

TEST(LibraryLoaderTest, WhatCannotBeLoadedFails) {
    TempFolder folder;
    const std::wstring notALibrary = folder.Create(L"not_a_library.dll", "This is text, not a program.");
    Win32LibraryLoader loader;
    const std::wstring cases[] = {
        FixturePath(L"no_such_library.dll"),
        notALibrary,
        folder.Path(),
    };
    for (const std::wstring& path : cases) {
        SCOPED_TRACE(Utf8(path));
        EXPECT_EQ(loader.TryLoadFromSystemFolder(Utf8(path)), LibraryLoadOutcome::Failed);
    }
}

TEST(ClientLibraryTest, NoClientLibraryInThePrefixGivesTheMessage) {
    // Wine ships no gds32.dll of its own; the test relies on that.
    wchar_t found[MAX_PATH] = {};
    ASSERT_EQ(SearchPathW(nullptr, L"gds32.dll", nullptr, MAX_PATH, found, nullptr), 0u)
        << "a gds32.dll is on the search path: " << Utf8(found);
    Win32Platform windows;
    TSerwerInfo info{windows.platform()};
    EXPECT_EQ(info.CheckClientLibrary(), "Nie można wczytać biblioteki gds32.dll");
}

// Only the system folder's copy is loaded; one the usual order would find
// first elsewhere (here the current folder) is named instead.
TEST(ClientLibraryTest, OnlyTheSystemFolderIsLoadedFromAndACopyElsewhereIsNamed) {
    TempFolder folder;
    const std::wstring elsewhere = folder.Path() + L"\\gds32.dll";
    ASSERT_TRUE(CopyFileW(FixturePath(L"fixture_client.dll").c_str(), elsewhere.c_str(), TRUE));
    ScopedCurrentDirectory inFolder(folder.Path());
    Win32Platform windows;
    TSerwerInfo info{windows.platform()};
    EXPECT_EQ(info.CheckClientLibrary(), "Nie można wczytać biblioteki gds32.dll");
    EXPECT_FALSE(IsLoaded(L"gds32.dll"));
    const auto named = info.ClientLibraryOutsideSystemFolder();
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, Utf8(elsewhere));
}

TEST(ClientLibraryTest, ALibraryInTheSystemFolderLoadsByItsBareName) {
    ScopedControlWords restore;
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    // A name of its own: other tests of the prefix may run meanwhile.
    const std::wstring name = L"ustawnik_test_client.dll";
    const std::wstring inSystem = std::wstring(system, length) + L"\\" + name;
    ASSERT_TRUE(CopyFileW(FixturePath(L"fixture_client.dll").c_str(), inSystem.c_str(), FALSE));
    Win32LibraryLoader loader;
    SetControlWords(CallersWords);
    EXPECT_EQ(loader.TryLoadFromSystemFolder(Utf8(name)), LibraryLoadOutcome::Loaded);
    EXPECT_EQ(CurrentControlWords(), CallersWords);
    EXPECT_EQ(loader.FoundFirstOutsideSystemFolder(Utf8(name)), std::nullopt);
    EXPECT_FALSE(IsLoaded(name));
    DeleteFileW(inSystem.c_str());
}

}  // namespace
