#include "common/letter_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Only A..Z and a..z change: the neighbours of the letters in ASCII, Polish
// letters in UTF-8 and in Windows-1250 stay as they are.
TEST(LetterCase, OnlyTheAsciiLettersChange) {
    const struct {
        std::string text;
        std::string lowered;
        std::string uppered;
    } cases[] = {
        {"", "", ""},
        {"AUTO", "auto", "AUTO"},
        {"Legacy_Auth", "legacy_auth", "LEGACY_AUTH"},
        {"@[`{AZaz09", "@[`{azaz09", "@[`{AZAZ09"},
        {"C:\\Program Files\\FIREBIRD\\", "c:\\program files\\firebird\\", "C:\\PROGRAM FILES\\FIREBIRD\\"},
        {"ZAŻÓŁĆ gęślą jaźń", "zaŻÓŁĆ gęślą jaźń", "ZAŻÓŁĆ GęśLą JAźń"},
        {"\xA5\xB9\xC0\xE0\xD3\xF3", "\xA5\xB9\xC0\xE0\xD3\xF3", "\xA5\xB9\xC0\xE0\xD3\xF3"},  // Windows-1250
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        EXPECT_EQ(AsciiLowered(c.text), c.lowered);
        EXPECT_EQ(AsciiUppered(c.text), c.uppered);
    }
}

TEST(LetterCase, ComparesIgnoringOnlyTheCaseOfAsciiLetters) {
    const struct {
        std::string_view a, b;
        bool equal;
        bool startsWith;  // a starts with b
    } cases[] = {
        {"", "", true, true},
        {"Required", "REQUIRED", true, true},
        {"fbserver.exe", "FBServer.EXE", true, true},
        {"Wynik.JSON", "wynik.json", true, true},
        {"Srp256", "Srp", false, true},
        {"Srp", "Srp256", false, false},
        {"ŻÓŁW", "żółw", false, false},  // the Polish capitals are not folded here
        {"@", "`", false, false},        // 0x40 and 0x60 lie next to the letters, and differ
        {"[", "{", false, false},
        {"KOMPUTER-7.tmp", "komputer-", false, true},
        {"komputer", "KOMPUTER-", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.a) + "\" and \"" + std::string(c.b) + "\"");
        EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(EqualIgnoringAsciiCase(c.b, c.a), c.equal);
        EXPECT_EQ(StartsWithIgnoringAsciiCase(c.a, c.b), c.startsWith);
    }
    static_assert(EqualIgnoringAsciiCase("-aUtO", "-AUTO"));
}

}  // namespace
