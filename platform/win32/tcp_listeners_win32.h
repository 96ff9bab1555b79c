#pragma once
#include "platform/tcp_listeners.h"

// The system's TCP listener tables (IPv4 and IPv6) with each socket's owning
// process, its executable's name, and the services the service manager runs
// in that process.
class Win32TcpListeners final : public TcpListeners {
public:
    std::vector<TcpListener> ListeningOn(std::uint16_t port) override;
    // On a thread of its own: some systems take tens of milliseconds to
    // build the tables with their owners.
    std::unique_ptr<ListenerReading> StartReading(std::uint16_t port) override;
    bool ReadsInBackground() const override { return true; }
};
