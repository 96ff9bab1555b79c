#include "firewall/u_WindowsFirewall.h"

bool IsFirewallEnabled(FirewallReader& firewall) { return firewall.FirewallEnabledFlag() != 0; }

void AddFirewallPort(Firewall& firewall, std::int32_t Port, const std::string& Name, std::int32_t Protocol,
                     std::int32_t Scope, bool Enabled, std::int32_t IpVersion) {
    firewall.AddGloballyOpenPort(NewFirewallPort{Port, Name, Protocol, Scope, Enabled, IpVersion});
}

bool IsTcpPortListed(FirewallReader& firewall, std::int32_t Port) {
    bool listed = false;
    // Every entry is visited, also after a match.
    firewall.VisitGloballyOpenPorts([&](FirewallOpenPort& entry) {
        if (entry.ReadProtocol() == FirewallProtocolTcp && entry.ReadPort() == Port) listed = true;
    });
    return listed;
}
