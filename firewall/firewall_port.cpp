#include "firewall/firewall_port.h"

#include "firewall/u_WindowsFirewall.h"

bool FirewallPort::IsOpen() { return IsTcpPortListed(firewall_, FirebirdPort); }

void FirewallPort::Open() {
    AddFirewallPort(firewall_, FirebirdPort, "Firebird", FirewallProtocolTcp, FirewallScopeAll, true,
                    FirewallIpVersionAny);
    system_.Pause(100);
}
