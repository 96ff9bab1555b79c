#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One listening socket and the process that holds it.
struct TcpListener {
    std::uint32_t processId = 0;
    // The file name of the process's executable, without its folder; empty
    // when the process cannot be opened (a protected system process).
    std::string executable;
    // The services that process runs; empty for a program started by hand.
    std::vector<std::string> services;
    // The local address it listens on: dotted for IPv4, IPv6's text form
    // ("::" for every address); empty when not told.
    std::string address = {};
};

// A reading of the listener tables, started before it is needed.
class ListenerReading {
public:
    virtual ~ListenerReading() = default;
    // True once Take would not wait.
    virtual bool Ready() = 0;
    // What ListeningOn gives, raising what it raises; once.
    virtual std::vector<TcpListener> Take() = 0;
};

class TcpListeners {
public:
    virtual ~TcpListeners() = default;
    // Every socket listening on this local TCP port, IPv4 and IPv6, on any
    // local address (a process listening on both gives two entries).
    // PlatformError with the system's text when the table cannot be read.
    virtual std::vector<TcpListener> ListeningOn(std::uint16_t port) = 0;
    // Starts reading ListeningOn(port) for a caller with other work to do
    // meanwhile. Where the tables are quick to read, they are read when the
    // reading is taken.
    virtual std::unique_ptr<ListenerReading> StartReading(std::uint16_t port);
    // True when StartReading reads on a thread of its own, for systems whose
    // tables are slow to read; a reading of the others is as fresh as ListeningOn.
    virtual bool ReadsInBackground() const { return false; }
};

namespace detail {
class ReadWhenTaken final : public ListenerReading {
public:
    ReadWhenTaken(TcpListeners& listeners, std::uint16_t port) : listeners_(listeners), port_(port) {}
    bool Ready() override { return true; }
    std::vector<TcpListener> Take() override { return listeners_.ListeningOn(port_); }

private:
    TcpListeners& listeners_;
    std::uint16_t port_;
};
}  // namespace detail

inline std::unique_ptr<ListenerReading> TcpListeners::StartReading(std::uint16_t port) {
    return std::make_unique<detail::ReadWhenTaken>(*this, port);
}
