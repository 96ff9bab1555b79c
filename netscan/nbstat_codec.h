#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The NetBIOS node status exchange: the one query the sweep sends to every
// address and the parse of what comes back. Pure functions of bytes.
namespace nbstat {

inline constexpr std::size_t QuerySize = 50;
// Replies are read into a buffer of this size; a longer datagram is dropped.
inline constexpr std::size_t ReceiveBufferSize = 500;
inline constexpr std::uint16_t NameServicePort = 137;

// A node status request for the wildcard name "*", transaction id 0.
const std::array<std::uint8_t, QuerySize>& NodeStatusQuery();

// What a reply tells of its sender; texts in UTF-8.
struct NodeStatus {
    std::string Name;         // unique name of suffix 0x20
    std::string Description;  // unique name of suffix 0x03
    std::string Group;        // group name of suffix 0x00
    std::string MAC;          // "00.1A.2B.3C.4D.5E"; empty when the reply is cut short of it
};

// Nothing when the datagram is no node status reply with at least one name,
// or longer than the receive buffer. Never reads past `size` bytes.
std::optional<NodeStatus> ParseNodeStatusReply(const std::uint8_t* data, std::size_t size);

// A NetBIOS name's bytes (Windows-1250) as UTF-8, bytes below 33 as blanks,
// trimmed of blanks at either end.
std::string DecodeName(const std::uint8_t* bytes, std::size_t count);

}  // namespace nbstat
