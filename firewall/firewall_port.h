#pragma once
#include "platform/firewall.h"
#include "platform/system_info.h"

// The server's TCP port (3050) in the firewall's list of open ports.
class FirewallPort {
public:
    FirewallPort(Firewall& firewall, SystemInfo& system) : firewall_(firewall), system_(system) {}

    bool IsOpen();
    // Adds the port for every address, and gives the firewall a moment
    // before anything reads it back.
    void Open();

private:
    Firewall& firewall_;
    SystemInfo& system_;
};
