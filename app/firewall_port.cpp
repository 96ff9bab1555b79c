#include "app/uMain.h"
#include "firewall/u_WindowsFirewall.h"

bool TfrmMain::IsFirebirdPortOpen() { return IsTcpPortListed(platform_.firewall, FirebirdPort); }

void TfrmMain::btnPortClick() {
    if (IsFirebirdPortOpen()) return;
    const ChangeScope change(*this);
    if (!change) return;
    AddFirewallPort(platform_.firewall, FirebirdPort, "Firebird", FirewallProtocolTcp, FirewallScopeAll, true,
                    FirewallIpVersionAny);
    // Give the firewall a moment before the labels read it back.
    platform_.system.Pause(100);
    RefreshStatus();
}
