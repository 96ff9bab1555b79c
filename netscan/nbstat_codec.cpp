#include "netscan/nbstat_codec.h"

#include "common/uQelGlobals.h"

namespace nbstat {
namespace {

// Windows-1250 from 0x80 up, as Unicode code points; the five unassigned
// bytes keep their own value, as the system's conversion does.
constexpr std::array<std::uint16_t, 128> Cp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::array<std::uint8_t, QuerySize> BuildQuery() {
    std::array<std::uint8_t, QuerySize> q{};
    q[5] = 0x01;  // one question
    q[12] = 0x20;
    q[13] = 'C';  // '*' = 0x2A: 'A' + 2, 'A' + 10
    q[14] = 'K';
    for (std::size_t i = 15; i < 45; ++i) q[i] = 'A';  // fifteen zero bytes
    q[45] = 0x00;
    q[47] = 0x21;  // NBSTAT
    q[49] = 0x01;  // IN
    return q;
}

constexpr std::size_t NameEntrySize = 18;
constexpr std::size_t NameLength = 15;
constexpr std::size_t MacLength = 6;

std::string FormatMac(const std::uint8_t* bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string mac;
    for (std::size_t i = 0; i < MacLength; ++i) {
        if (i > 0) mac += '.';
        mac += Hex[bytes[i] >> 4];
        mac += Hex[bytes[i] & 0x0F];
    }
    return mac;
}

}  // namespace

const std::array<std::uint8_t, QuerySize>& NodeStatusQuery() {
    static const std::array<std::uint8_t, QuerySize> query = BuildQuery();
    return query;
}

std::string DecodeName(const std::uint8_t* bytes, std::size_t count) {
    std::string raw;
    for (std::size_t i = 0; i < count; ++i) raw += static_cast<char>(bytes[i] < 33 ? ' ' : bytes[i]);
    raw = TrimChars(raw, ControlCharsAndBlank());
    std::string text;
    for (const char c : raw) {
        const auto b = static_cast<std::uint8_t>(c);
        AppendUtf8(text, b < 0x80 ? b : Cp1250High[b - 0x80]);
    }
    return text;
}

std::optional<NodeStatus> ParseNodeStatusReply(const std::uint8_t* data, std::size_t size) {
    if (size > ReceiveBufferSize) return std::nullopt;
    // The answer's type and class: the low byte of NBSTAT, then IN.
    std::size_t at = 0;
    for (;; ++at) {
        if (at + 2 >= size) return std::nullopt;
        if (data[at] == 0x21 && data[at + 1] == 0x00 && data[at + 2] == 0x01) break;
    }
    const std::size_t countAt = at + 9;
    const std::size_t count = countAt < size ? data[countAt] : 0;
    if (count == 0) return std::nullopt;

    NodeStatus status;
    const std::size_t table = at + 10;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t entry = table + NameEntrySize * k;
        if (entry + NameEntrySize > size) break;  // only whole entries
        const std::string name = DecodeName(data + entry, NameLength);
        const std::uint8_t suffix = data[entry + NameLength];
        const bool group = (data[entry + NameLength + 1] & 0x80) != 0;
        if (group) {
            if (suffix == 0x00) status.Group = name;
        } else if (suffix == 0x20) {
            status.Name = name;
        } else if (suffix == 0x03) {
            status.Description = name;
        }
    }
    const std::size_t macAt = table + NameEntrySize * count;
    if (macAt + MacLength <= size) status.MAC = FormatMac(data + macAt);
    return status;
}

}  // namespace nbstat
