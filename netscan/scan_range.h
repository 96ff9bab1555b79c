#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Address arithmetic of the sweep. An address is a 32-bit number with the
// first dotted number in the most significant byte; sums wrap modulo 2^32.

// What the system's inet_addr reads: one to four parts in decimal, octal
// (leading 0) or hexadecimal (0x), the last part filling the remaining bytes.
// Nothing for a text it cannot read, and for 255.255.255.255, whose value is
// the all-ones "none" that inet_addr answers with.
std::optional<std::uint32_t> InetAddr(const std::string& text);

// "a.b.c.d" of an address number.
std::string AddressText(std::uint32_t address);

// The ends of a sweep, lower first whichever way round they were given.
struct ScanRange {
    std::uint32_t first = 0;  // queried first
    std::uint32_t last = 0;   // queried last (FLastValue)
    std::int32_t size = 0;    // last - first (FRangeSize)
    std::uint64_t count() const { return std::uint64_t{last} - first + 1; }
};
// Both texts are trimmed of bytes 0..32 first; both must be valid addresses.
ScanRange SetScanRange(const std::string& start, const std::string& end);

// The bar's position, 0..100, after `done` of `total` steps; a range of one
// address (total 0) is complete at once.
int ProgressPosition(std::int64_t done, std::int64_t total);

// The address with its last dotted number replaced; unchanged with fewer
// than three dots.
std::string ReplaceLastOctet(const std::string& address, const std::string& number);
