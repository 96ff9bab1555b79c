#pragma once
#include <cstdint>
#include <functional>
#include <string>

// One entry of the current profile's globally open ports; each read asks the
// firewall by name and raises PlatformError when it fails.
class FirewallOpenPort {
public:
    virtual ~FirewallOpenPort() = default;
    virtual std::int32_t ReadProtocol() = 0;
    virtual std::int32_t ReadPort() = 0;
};

struct NewFirewallPort {
    std::int32_t Port = 0;
    std::string Name;
    std::int32_t Protocol = 0;
    std::int32_t Scope = 0;
    bool Enabled = false;
    std::int32_t IpVersion = 0;
};

// The firewall's current profile. Every call creates its own objects and
// releases them before it returns; failures raise PlatformError with the
// system's text.
class FirewallReader {
public:
    virtual ~FirewallReader() = default;
    // The profile's FirewallEnabled flag as the firewall stores it (0 is off).
    virtual std::int16_t FirewallEnabledFlag() = 0;
    // Visits every globally open port in the firewall's order. A failing step
    // of the enumeration ends the visit quietly; failing to start it raises.
    virtual void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) = 0;
};

class Firewall : public FirewallReader {
public:
    virtual void AddGloballyOpenPort(const NewFirewallPort& entry) = 0;
};
