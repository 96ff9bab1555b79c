#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Texts that came from a report, as the page and the sheet may show them.

// The longest text of a report shown whole, in characters.
inline constexpr std::size_t MaxFieldChars = 1000;

// The text with every character that changes how others are shown, or that
// is not seen at all, written out as "⟨U+202E⟩": control characters (C0 but
// the tab and line feed, C1), bidirectional embeddings, overrides and
// isolates, zero-width characters, the line and paragraph separators, the
// byte order mark. A text longer than `maxChars` characters is cut there,
// saying how many were left out. Bytes that are not UTF-8 become U+FFFD.
std::string VisibleText(std::string_view raw, std::size_t maxChars = MaxFieldChars, bool* cut = nullptr);

// Whether VisibleText would change the text (apart from cutting it).
bool HasHiddenCharacters(std::string_view raw);

// A computer's name for comparing: upper case, Polish letters included
// ("księgowa" and "KSIĘGOWA" are one machine).
std::string FoldedName(std::string_view name);

// A valid NetBIOS computer name: 1 to 15 characters, none of them a blank,
// a control or hidden character, or one of \ / : * ? " < > | , ; = + [ ].
bool ValidComputerName(std::string_view name);

// Names in the order people expect: numbers by value ("PC-2" before
// "PC-10"), letters without regard to case and in the Polish alphabet
// ("Ł" right after "L").
bool NaturalLess(std::string_view a, std::string_view b);
