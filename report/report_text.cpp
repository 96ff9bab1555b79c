#include "report/report_text.h"

#include "common/utf8.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace {
constexpr char32_t Invalid = 0xFFFD;

// The code point at `at` and its length; U+FFFD for a byte that starts none.
char32_t Decode(std::string_view s, std::size_t at, std::size_t& length) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    length = 1;
    if (c < 0x80) return c;
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || at + n > s.size()) return Invalid;
    char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return Invalid;
        cp = (cp << 6) | (b(at + i) & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return Invalid;
    length = n;
    return cp;
}

// Characters that are not seen, or that turn the text around them.
bool Hidden(char32_t cp) {
    if (cp == '\t' || cp == '\n') return false;
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x34F || cp == 0x61C ||
           (cp >= 0x115F && cp <= 0x1160) || cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0x3164 || cp == 0xFEFF ||
           (cp >= 0xFFF0 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE0FFF) || (cp >= 0xFE00 && cp <= 0xFE0F);
}

char32_t Upper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 0x20;
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    // Latin Extended-A pairs its capitals and small letters; ł, ń, ź, ż sit
    // at odd places, the rest at even ones.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~1u;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1u) ? cp : cp - 1;
    return cp;
}

// Where a letter stands in the Polish alphabet; 0 for no letter.
int PolishRank(char32_t upper) {
    if (upper >= 'A' && upper <= 'Z') return static_cast<int>(upper - 'A') * 3 + 1;
    switch (upper) {
    case 0x104: return PolishRank('A') + 1;  // Ą
    case 0x106: return PolishRank('C') + 1;  // Ć
    case 0x118: return PolishRank('E') + 1;  // Ę
    case 0x141: return PolishRank('L') + 1;  // Ł
    case 0x143: return PolishRank('N') + 1;  // Ń
    case 0xD3: return PolishRank('O') + 1;   // Ó
    case 0x15A: return PolishRank('S') + 1;  // Ś
    case 0x179: return PolishRank('Z') + 1;  // Ź
    case 0x17B: return PolishRank('Z') + 2;  // Ż
    default: return 0;
    }
}

// One step of the order: punctuation, then numbers, then letters, then the
// rest by code point.
struct Piece {
    int group = 0;
    std::int64_t value = 0;
    std::size_t digitsFrom = 0, digitsTo = 0;  // a number's digits after its leading zeros
};
}  // namespace

std::string VisibleText(std::string_view raw, std::size_t maxChars, bool* cut) {
    // Most of a report is plain ASCII with nothing to show differently.
    if (raw.size() <= maxChars) {
        bool plain = true;
        for (const char c : raw) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x7F || (b < 0x20 && b != '\t' && b != '\n')) {
                plain = false;
                break;
            }
        }
        if (plain) {
            if (cut) *cut = false;
            return std::string(raw);
        }
    }
    std::string out;
    out.reserve(raw.size());
    std::size_t chars = 0, at = 0;
    for (std::size_t n = 0; at < raw.size(); at += n) {
        if (chars == maxChars) break;
        const char32_t cp = Decode(raw, at, n);
        ++chars;
        if (Hidden(cp)) {
            char text[16];
            std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
            out += "\xE2\x9F\xA8";  // ⟨
            out += text;
            out += "\xE2\x9F\xA9";  // ⟩
        } else {
            AppendUtf8(out, cp);
        }
    }
    if (cut) *cut = at < raw.size();
    if (at < raw.size()) {
        std::size_t left = 0;
        for (std::size_t n = 0; at < raw.size(); at += n, ++left) Decode(raw, at, n);
        out += "\xE2\x80\xA6 [ucięto " + std::to_string(left) + " znaków]";
    }
    return out;
}

bool HasHiddenCharacters(std::string_view raw) {
    for (std::size_t at = 0, n = 0; at < raw.size(); at += n) {
        const char32_t cp = Decode(raw, at, n);
        if (Hidden(cp) || cp == Invalid) return true;
    }
    return false;
}

std::string FoldedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0, n = 0; at < name.size(); at += n) {
        const auto c = static_cast<unsigned char>(name[at]);
        if (c < 0x80) {
            n = 1;
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        } else {
            AppendUtf8(out, Upper(Decode(name, at, n)));
        }
    }
    return out;
}

bool ValidComputerName(std::string_view name) {
    std::size_t chars = 0;
    for (std::size_t at = 0, n = 0; at < name.size(); at += n) {
        const char32_t cp = Decode(name, at, n);
        if (++chars > 15) return false;
        if (Hidden(cp) || cp == Invalid || cp == ' ' || cp == '\t' || cp == '\n' || cp == 0xA0) return false;
        if (cp < 0x80 && std::string_view("\\/:*?\"<>|,;=+[]").find(static_cast<char>(cp)) != std::string_view::npos)
            return false;
    }
    return chars > 0;
}

// Names are compared as they are read, a character at a time: the sort of
// a fleet compares thousands of pairs.
bool NaturalLess(std::string_view a, std::string_view b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto key = [](char32_t c) -> std::pair<int, std::int64_t> {
        if (c >= '0' && c <= '9') return {1, 0};
        const char32_t up = Upper(c);
        if (const int rank = PolishRank(up)) return {2, rank};
        if (c < 0x80) return {0, c};
        return {3, up};
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Digits are single bytes: a number is compared by its digits
            // without leading zeros, the longer being the greater.
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj;
            if (const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0) return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        std::size_t ni = 0, nj = 0;
        const auto kx = key(Decode(a, i, ni)), ky = key(Decode(b, j, nj));
        if (kx != ky) return kx < ky;
        i += ni;
        j += nj;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;  // equal for people: the bytes decide, so that the order is the same every run
}
