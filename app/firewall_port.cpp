#include "app/uMain.h"
#include "firewall/u_WindowsFirewall.h"

bool TfrmMain::IsFirebirdPortOpen() { return IsTcpPortListed(platform_.firewall, FirebirdPort); }

void TfrmMain::btnPortClick() {
    if (IsFirebirdPortOpen()) return;
    AddFirewallPort(platform_.firewall, FirebirdPort, "Firebird", NET_FW_IP_PROTOCOL_TCP, NET_FW_SCOPE_ALL, true,
                    NET_FW_IP_VERSION_ANY);
    // Give the firewall a moment before the labels read it back.
    platform_.system.Pause(100);
    RefreshStatus();
}
