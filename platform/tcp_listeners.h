#pragma once
#include <cstdint>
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
};

class TcpListeners {
public:
    virtual ~TcpListeners() = default;
    // Every socket listening on this local TCP port, IPv4 and IPv6, on any
    // local address (a process listening on both gives two entries).
    // PlatformError with the system's text when the table cannot be read.
    virtual std::vector<TcpListener> ListeningOn(std::uint16_t port) = 0;
};
