#pragma once
#include <algorithm>
#include <string>
#include <string_view>

// Letter case with no regard to any locale: only the 26 ASCII letters change.
// What the program compares this way is ASCII by nature (switches, file
// extensions, configuration keys, service and program names, hexadecimal
// digits); a byte above 127, a Polish letter's in UTF-8 or Windows-1250,
// stays as it is, the same on every system and code page.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLowered(std::string text) {
    for (char& c : text) c = AsciiLower(c);
    return text;
}

inline std::string AsciiUppered(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && EqualIgnoringAsciiCase(text.substr(0, start.size()), start);
}
