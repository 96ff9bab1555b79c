#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A node status reply of the standard layout: names (15 bytes, suffix,
// group flag), the unit identifier and the statistics behind it.
struct NameEntry {
    std::string name;
    std::uint8_t suffix = 0;
    bool group = false;
};
inline std::vector<std::uint8_t> NodeStatusReply(const std::vector<NameEntry>& names,
                                                 const std::vector<std::uint8_t>& mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D,
                                                                                         0x5E}) {
    std::vector<std::uint8_t> r = {0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x20,
                                   'C',  'K'};
    r.insert(r.end(), 30, 'A');
    r.insert(r.end(), {0x00, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
    const std::size_t length = 1 + 18 * names.size() + 46;
    r.push_back(static_cast<std::uint8_t>(length >> 8));
    r.push_back(static_cast<std::uint8_t>(length));
    r.push_back(static_cast<std::uint8_t>(names.size()));
    for (const auto& n : names) {
        std::string padded = n.name;
        padded.resize(15, ' ');
        r.insert(r.end(), padded.begin(), padded.end());
        r.push_back(n.suffix);
        r.push_back(n.group ? 0x84 : 0x04);
        r.push_back(0x00);
    }
    r.insert(r.end(), mac.begin(), mac.end());
    r.insert(r.end(), 40, 0x00);
    return r;
}
