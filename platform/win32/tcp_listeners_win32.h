#pragma once
#include "platform/tcp_listeners.h"

// The system's TCP listener tables (IPv4 and IPv6) with each socket's owning
// process, its executable's name, and the services the service manager runs
// in that process.
class Win32TcpListeners final : public TcpListeners {
public:
    std::vector<TcpListener> ListeningOn(std::uint16_t port) override;
};
