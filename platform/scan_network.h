#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/tcp_reply.h"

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

// One request to a host's TCP port, on a connection of its own.
struct TcpExchange {
    std::string host;  // a dotted IPv4 address or an IPv6 address in its text form
    std::uint16_t port = 0;
    std::vector<std::uint8_t> request;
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
    // For each exchange, all at once: connects, sends the request and reads
    // what comes back until `whole` says the bytes so far are a whole answer,
    // the peer closes, `capacity` bytes have come, the time (for the whole
    // call) is up, or `stop` is set; each connection is closed as soon as
    // its reply is known. Nothing is ever sent but the request.
    virtual std::vector<TcpReply> ExchangeTcp(const std::vector<TcpExchange>& exchanges, std::size_t capacity,
                                              const std::function<bool(const std::vector<std::uint8_t>&)>& whole,
                                              unsigned timeoutMilliseconds, const std::atomic<bool>& stop) = 0;
};
