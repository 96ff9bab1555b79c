#pragma once
#include <cstdint>
#include <string>
#include <vector>

// SHA-256 of a byte string in lower-case hexadecimal (FIPS 180-4), so the
// simulation hashes exactly as the system's provider does.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);
