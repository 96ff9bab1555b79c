#include "common/uQelGlobals.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

const TCharSet Blanks = ControlCharsAndBlank();

TCharSet SetOf(std::initializer_list<unsigned char> Bytes)
{
    TCharSet Result;
    for (unsigned char B : Bytes)
        Result.set(B);
    return Result;
}

const TCharSet DigitChars = SetOf({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});

// Windows-1250 'ą' and the no-break space: above 127, so a signed char would
// turn them into negative set indices.
const std::string aOgonek = "\xB9";
const std::string NoBreakSpace = "\xA0";

TEST(ControlCharsAndBlank, HoldsExactlyTheBytesUpToTheBlank)
{
    EXPECT_EQ(Blanks.count(), 33u);
    EXPECT_TRUE(Blanks.test(0));
    EXPECT_TRUE(Blanks.test(32));
    EXPECT_FALSE(Blanks.test(33));
    EXPECT_FALSE(Blanks.test(0xB9));
}

TEST(CopyRange, Table)
{
    struct Case { std::string S; int FromPos, ToPos; std::string Expected; };
    const Case Cases[] = {
        {"abcdef", 2, 4, "bcd"},
        {"abcdef", 1, 99, "abcdef"},
        {"abcdef", 4, 3, ""},
        {"abc", 5, 9, ""},
        {"abcdef", 4, 99, "def"},
        {"abc", 3, 3, "c"},
        {"abc", 0, 3, "abc"},
        {"", 1, 0, ""},
        {"", 2, 5, ""},
        // A FromPos before the text starts at the first character.
        {"abcdef", -2, 2, "ab"},
        {"abc", INT_MIN, INT_MAX, "abc"},
        {"abc", INT_MAX, INT_MAX, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "' " + std::to_string(C.FromPos) + ".." + std::to_string(C.ToPos));
        EXPECT_EQ(CopyRange(C.S, C.FromPos, C.ToPos), C.Expected);
    }
}

TEST(CopyFromPos, Table)
{
    struct Case { std::string S; int FromPos; std::string Expected; };
    const Case Cases[] = {
        {"abc", 0, "abc"}, {"abc", 1, "abc"}, {"abc", -5, "abc"}, {"abc", 2, "bc"},
        {"abc", 3, "c"},   {"abc", 4, ""},    {"", 2, ""},         {"abc", INT_MAX, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "' from " + std::to_string(C.FromPos));
        EXPECT_EQ(CopyFromPos(C.S, C.FromPos), C.Expected);
    }
}

TEST(CopyAfter, Table)
{
    struct Case { std::string S, SubStr; bool KeepIfMissing; int StartPos; std::string Expected; };
    const Case Cases[] = {
        {"proxy:8080", ":", false, 1, "8080"},
        {"proxy", ":", false, 1, ""},
        {"proxy", ":", true, 1, "proxy"},
        {"proxy:", ":", false, 1, ""},
        {"a:b:c", ":", false, 2, "b:c"},  // the separator at StartPos counts
        {"a:b:c", ":", false, 3, "c"},
        {"a:b:c", ":", true, 5, "a:b:c"}, // missing behind StartPos keeps the whole text
        {"a:b", ":", false, 0, "b"},
        {"a::b", "::", false, 1, "b"},
        {"abc", "", false, 1, "abc"},
        {"", ":", true, 1, ""},
        {"a:b", ":", false, INT_MIN, "b"},
        {"a:b", ":", false, INT_MAX, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "' after '" + C.SubStr + "' from " + std::to_string(C.StartPos) +
                     (C.KeepIfMissing ? " keep" : ""));
        EXPECT_EQ(CopyAfter(C.S, C.SubStr, C.KeepIfMissing, C.StartPos), C.Expected);
    }
}

TEST(CopyBefore, Table)
{
    struct Case { std::string S, SubStr; bool KeepIfMissing; int StartPos, Occurrence; std::string Expected; };
    const Case Cases[] = {
        {"proxy:8080", ":", true, 1, 1, "proxy"},
        {"proxy", ":", true, 1, 1, "proxy"},
        {"proxy", ":", false, 1, 1, ""},
        {"proxy:", ":", true, 1, 1, "proxy"},
        {";abc", ";", true, 1, 1, ""},
        {"a;b;c", ";", true, 3, 1, "b"},
        {"a;b;c", ";", true, 3, 2, "b;c"},    // too few behind StartPos: the rest of the text
        {"a;b;c", ";", true, 1, 2, "a;b"},
        {"a::b::c", "::", false, 1, 2, "a::b"},
        {"aaaa!", "aa", false, 1, 2, "aa"},   // occurrences never overlap
        {"aaa!", "aa", true, 1, 2, "aaa!"},
        {"abc", "", true, 1, 1, "abc"},       // an empty separator is never found
        {"abc", "", false, 1, 1, ""},
        {"ab:c", ":", true, 0, 1, "ab"},
        {"ab:c", ":", true, 1, 0, "ab:c"},
        {"ab:c", ":", false, 1, -1, ""},
        {"ab:c", ":", true, INT_MAX, 1, ""},
        {"ab:c", ":", true, INT_MIN, INT_MAX, "ab:c"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "' before '" + C.SubStr + "' from " + std::to_string(C.StartPos) + " #" +
                     std::to_string(C.Occurrence) + (C.KeepIfMissing ? " keep" : ""));
        EXPECT_EQ(CopyBefore(C.S, C.SubStr, C.KeepIfMissing, C.StartPos, C.Occurrence), C.Expected);
    }
}

TEST(TrimChars, ControlCharsAndBlank)
{
    struct Case { std::string S, Expected; };
    const Case Cases[] = {
        {" \tname \r\n", "name"},
        {"    ", ""},
        {"a b", "a b"},
        {"", ""},
        {std::string("\0ab\0", 4), "ab"},
        {"\x1F" "x\x01 y\x20", "x\x01 y"},
        {"\x7F" "x", "\x7F" "x"},
        {aOgonek, aOgonek},
        {" " + aOgonek + "\t", aOgonek},
        {NoBreakSpace + "x" + NoBreakSpace, NoBreakSpace + "x" + NoBreakSpace},
        {" zażółć ", "zażółć"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "'");
        EXPECT_EQ(TrimChars(C.S, Blanks), C.Expected);
    }
}

TEST(TrimChars, HighBytesIndexTheSetByTheirValue)
{
    const TCharSet Ogonek = SetOf({0xB9});
    EXPECT_EQ(TrimChars(aOgonek + "a" + aOgonek + "9", Ogonek), "a" + aOgonek + "9");
    EXPECT_EQ(TrimChars("9a9", Ogonek), "9a9");
    EXPECT_EQ(TrimChars("abc", TCharSet{}), "abc");
}

TEST(CharsInSet, Table)
{
    struct Case { TCharSet Chars; std::string S; int Index, Count; bool Expected; };
    const Case Cases[] = {
        {DigitChars, "123", 1, 3, true},
        {DigitChars, "12a", 1, 3, false},
        {DigitChars, "12a", 1, 2, true},
        {DigitChars, "ab12", 3, 2, true},
        {DigitChars, "123", 2, 3, false},  // runs past the end
        {DigitChars, "123", 0, 1, false},
        {DigitChars, "123", 1, 0, false},
        {DigitChars, "123", 2, -1, false},
        {DigitChars, "", 1, 1, false},
        {TCharSet{}, "123", 1, 3, false},
        {SetOf({0xB9}), aOgonek + aOgonek, 1, 2, true},
        {DigitChars, "123", INT_MAX, INT_MAX, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "' " + std::to_string(C.Index) + " x" + std::to_string(C.Count));
        EXPECT_EQ(CharsInSet(C.Chars, C.S, C.Index, C.Count), C.Expected);
    }
}

TEST(SubStrAt, Table)
{
    struct Case { std::string SubStr, S; int Pos; bool Expected; };
    const Case Cases[] = {
        {"abc", "xabc", 2, true},
        {"ABC", "xabc", 2, false},
        {"bc", "xabc", 3, true},
        {"abc", "xabc", 3, false},
        {"x", "xabc", 0, false},
        {"x", "xabc", -1, false},
        {"", "abc", 1, false},
        {"a", "", 1, false},
        {"c", "abc", INT_MAX, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.SubStr + "' in '" + C.S + "' at " + std::to_string(C.Pos));
        EXPECT_EQ(SubStrAt(C.SubStr, C.S, C.Pos), C.Expected);
    }
}

TEST(PosFrom, Table)
{
    struct Case { std::string SubStr, S; int Offset, Expected; };
    const Case Cases[] = {
        {"ab", "abxab", 0, 1},
        {"ab", "abxab", 1, 4},  // starts after Offset, not at it
        {"ab", "abxab", 3, 4},
        {"ab", "abxab", 4, 0},
        {"ab", "abxab", -3, 1},
        {"", "abc", 0, 0},
        {"abc", "ab", 0, 0},
        {"B", "abc", 0, 0},
        {"b", "abc", INT_MAX, 0},
        {"b", "abc", INT_MIN, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.SubStr + "' in '" + C.S + "' after " + std::to_string(C.Offset));
        EXPECT_EQ(PosFrom(C.SubStr, C.S, C.Offset), C.Expected);
    }
}

TEST(PosBackFrom, Table)
{
    struct Case { std::string SubStr, S; int Offset, Expected; };
    const Case Cases[] = {
        {"ab", "abxab", 0, 4},   // 0 searches the whole text
        {"ab", "abxab", 4, 1},   // starts before Offset, not at it
        {"ab", "abxab", 5, 4},
        {"ab", "abxab", 99, 4},
        {"ab", "abxab", 2, 1},
        {"ab", "abxab", 1, 0},
        {"ab", "abxab", -1, 0},
        {"", "abc", 0, 0},
        {"abc", "ab", 0, 0},
        {"b", "abc", INT_MAX, 2},
        {"b", "abc", INT_MIN, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.SubStr + "' in '" + C.S + "' before " + std::to_string(C.Offset));
        EXPECT_EQ(PosBackFrom(C.SubStr, C.S, C.Offset), C.Expected);
    }
}

TEST(PosNth, Table)
{
    struct Case { std::string SubStr, S; int Count; bool Backward, SkipMatch; int StartPos, Expected; };
    const Case Cases[] = {
        // Forward: overlapping matches only without SkipMatch.
        {"aa", "aaaa", 2, false, true, 1, 3},
        {"aa", "aaaa", 2, false, false, 1, 2},
        {"aa", "aaaa", 3, false, false, 1, 3},
        {"aa", "aaaa", 3, false, true, 1, 0},
        {"a", "bab", 1, false, false, 0, 2},
        {"a", "aba", 1, false, false, 3, 3},  // StartPos itself is searched
        {"a", "aba", 1, false, false, 2, 3},
        {"a", "aba", 2, false, true, 1, 3},
        // Backward: StartPos 0 means from the last possible position.
        {"aa", "aaaa", 1, true, false, 0, 3},
        {"aa", "aaaa", 2, true, false, 0, 2},
        {"aa", "aaaa", 2, true, true, 0, 1},
        {"aa", "aaaa", 3, true, true, 0, 0},
        {"a", "aba", 1, true, false, 3, 3},
        {"a", "aba", 1, true, false, 2, 1},
        {"ab", "abab", 2, true, true, 0, 1},
        // A match at the very start leaves nothing before it: no wrapping round to the end.
        {"ab", "abab", 3, true, true, 0, 0},
        {"aa", "aaa", 2, true, true, 0, 0},
        // Unused argument corners.
        {"a", "aaa", 0, false, false, 2, 0},
        {"a", "aaa", -1, true, false, 2, 0},
        {"a", "aaa", 1, true, false, -1, 0},
        {"a", "aaa", 1, true, false, INT_MAX, 3},
        {"a", "aaa", 1, false, false, INT_MAX, 0},
        {"a", "aaa", INT_MAX, false, false, 1, 0},
        {"", "aaa", 1, false, false, 1, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.SubStr + "' in '" + C.S + "' #" + std::to_string(C.Count) +
                     (C.Backward ? " backward" : " forward") + (C.SkipMatch ? " skip" : "") + " from " +
                     std::to_string(C.StartPos));
        EXPECT_EQ(PosNth(C.SubStr, C.S, C.Count, C.Backward, C.SkipMatch, C.StartPos), C.Expected);
    }
}

TEST(IsDigits, Table)
{
    struct Case { std::string S; bool Expected; };
    const Case Cases[] = {
        {"0", true}, {"0123456789", true}, {"", false}, {"12a", false}, {"-1", false}, {aOgonek, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "'");
        EXPECT_EQ(IsDigits(C.S), C.Expected);
    }
}

TEST(IsInteger, Table)
{
    struct Case { std::string S; bool Expected; };
    const Case Cases[] = {
        {"123", true},  {"+7", true},  {"-0042", true}, {std::string(20, '9'), true},
        {"", false},    {"+", false},  {"-", false},    {"1.5", false},
        {" 12", false}, {"12 ", false}, {"1e3", false}, {"+-1", false},
        {"--1", false}, {"1-", false}, {"+ 1", false},  {"\xB9" "1", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("'" + C.S + "'");
        EXPECT_EQ(IsInteger(C.S), C.Expected);
    }
}

} // namespace
