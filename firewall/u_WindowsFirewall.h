#pragma once
#include <cstdint>
#include <string>

#include "platform/firewall.h"

inline constexpr std::int32_t FirebirdPort = 3050;
inline constexpr std::int32_t FirewallProtocolTcp = 6;
inline constexpr std::int32_t FirewallScopeAll = 0;
inline constexpr std::int32_t FirewallIpVersionAny = 2;

bool IsFirewallEnabled(FirewallReader& firewall);
void AddFirewallPort(Firewall& firewall, std::int32_t Port, const std::string& Name, std::int32_t Protocol,
                     std::int32_t Scope, bool Enabled, std::int32_t IpVersion);
// True when at least one globally open port of the current profile is TCP 3050,
// whatever its name, scope or enabled state.
bool IsTcpPortListed(FirewallReader& firewall, std::int32_t Port);
