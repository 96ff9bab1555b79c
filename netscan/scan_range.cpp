#include "netscan/scan_range.h"

#include <cmath>
#include <vector>

#include "common/uQelGlobals.h"

namespace {
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One part of a dotted address; false when it has no digits or a wrong one.
bool ReadPart(const std::string& text, std::size_t& at, std::uint64_t& value) {
    unsigned base = 10;
    if (at < text.size() && text[at] == '0') {
        base = 8;
        if (at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            base = 16;
            at += 2;
        }
    }
    const std::size_t start = at;
    value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else break;
        if (digit >= base) return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return false;
    }
    // "0" alone is an octal zero with no digits after the prefix.
    return at > start || base == 8;
}
}  // namespace

std::optional<std::uint32_t> InetAddr(const std::string& text) {
    std::vector<std::uint64_t> parts;
    std::size_t at = 0;
    for (;;) {
        std::uint64_t value = 0;
        if (!ReadPart(text, at, value)) return std::nullopt;
        parts.push_back(value);
        if (at < text.size() && text[at] == '.') {
            if (parts.size() == 4) return std::nullopt;
            ++at;
            continue;
        }
        break;
    }
    if (at < text.size() && !IsSpace(text[at])) return std::nullopt;
    std::uint64_t address = 0;
    const std::size_t n = parts.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (parts[i] > 0xFF) return std::nullopt;
        address |= parts[i] << (24 - 8 * i);
    }
    const std::uint64_t lastLimit = 0xFFFFFFFFull >> (8 * (n - 1));
    if (parts[n - 1] > lastLimit) return std::nullopt;
    address |= parts[n - 1];
    if (address == 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(address);
}

std::string AddressText(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

ScanRange SetScanRange(const std::string& start, const std::string& end) {
    const std::uint32_t a = InetAddr(TrimChars(start, ControlCharsAndBlank())).value_or(0xFFFFFFFFu);
    const std::uint32_t b = InetAddr(TrimChars(end, ControlCharsAndBlank())).value_or(0xFFFFFFFFu);
    ScanRange range;
    range.first = a < b ? a : b;
    range.last = a < b ? b : a;
    range.size = static_cast<std::int32_t>(range.last - range.first);
    return range;
}

int ProgressPosition(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 100;
    const long position = std::lround(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    return position < 0 ? 0 : position > 100 ? 100 : static_cast<int>(position);
}

std::string ReplaceLastOctet(const std::string& address, const std::string& number) {
    std::string result;
    int dots = 0;
    for (const char c : address) {
        if (c == '.' && ++dots == 3) return result + "." + number;
        result += c;
    }
    return result;
}
