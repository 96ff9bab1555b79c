#pragma once
#include "platform/firewall.h"

// The Windows Firewall through its automation objects "HNetCfg.FwMgr" and
// "HNetCfg.FwOpenPort"; the calling thread must have initialised COM.
class Win32Firewall final : public Firewall {
public:
    std::int16_t FirewallEnabledFlag() override;
    void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) override;
    void AddGloballyOpenPort(const NewFirewallPort& entry) override;
};
