#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the network scan asks of the system's sockets.

struct ReceivedDatagram {
    std::array<std::uint8_t, 4> sender{};  // the sender's address, first byte first
    std::vector<std::uint8_t> bytes;
};

// A UDP socket whose readable datagrams are announced to a window by a
// message; closed, with its use of the socket library ended, when destroyed.
class NodeStatusSocket {
public:
    virtual ~NodeStatusSocket() = default;
    // The value the read notifications carry (their WPARAM).
    virtual std::uintptr_t Id() const = 0;
    // Never blocks; a send that fails (a broadcast address, no route) is ignored.
    virtual void SendTo(std::uint32_t address, std::uint16_t port, const std::uint8_t* data, std::size_t size) = 0;
    // One datagram of at most `capacity` bytes; nothing when the receive fails,
    // also for a longer datagram, which is then dropped.
    virtual std::optional<ReceivedDatagram> ReceiveFrom(std::size_t capacity) = 0;
};

// The manual-reset event that paces the sweep.
class ReplyEvent {
public:
    virtual ~ReplyEvent() = default;
    virtual void Set() = 0;
    virtual void Reset() = 0;
    // True when it was set within the time.
    virtual bool Wait(unsigned milliseconds) = 0;
};

class ScanNetwork {
public:
    virtual ~ScanNetwork() = default;
    // Nothing when the socket library will not start.
    virtual std::unique_ptr<NodeStatusSocket> OpenNodeStatusSocket(std::uintptr_t window, unsigned message) = 0;
    virtual std::unique_ptr<ReplyEvent> CreateReplyEvent() = 0;
    // For each dotted address, whether it accepted a TCP connection on the port
    // within the time; all of them tried at once.
    virtual std::vector<bool> ProbeTcpPorts(const std::vector<std::string>& hosts, std::uint16_t port,
                                            unsigned timeoutMilliseconds) = 0;
};
