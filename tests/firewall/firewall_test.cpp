#include "firewall/u_WindowsFirewall.h"

#include <gtest/gtest.h>

#include "app/uMain.h"
#include "firewall/firewall_port.h"
#include "platform/errors.h"
#include "tests/support/simulated_windows.h"

namespace {
using Ports = std::vector<SimulatedWindows::OpenPort>;

TEST(Firewall, EnabledIsAnyNonZeroFlag) {
    SimulatedWindows w;
    for (std::int16_t flag : {-1, 1, 2}) {
        w.firewallEnabledFlag = flag;
        EXPECT_TRUE(IsFirewallEnabled(w));
    }
    w.firewallEnabledFlag = 0;
    EXPECT_FALSE(IsFirewallEnabled(w));
}

TEST(Firewall, PortOpenWhenAnyEntryIsTcp3050) {
    struct Case {
        const char* name;
        Ports ports;
        bool open;
    } cases[] = {
        {"none", {}, false},
        {"UDP 3050 alone", {{17, 3050}}, false},
        {"TCP 3051", {{6, 3051}}, false},
        {"TCP 3050", {{6, 3050}}, true},
        {"two TCP 3050", {{6, 3050}, {6, 3050}}, true},
        {"among others", {{17, 137}, {6, 80}, {6, 3050}, {17, 3050}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        w.openPorts = c.ports;
        EXPECT_EQ(FirewallPort(w, w).IsOpen(), c.open);
    }
}

TEST(Firewall, EveryEntryIsVisitedAndPortReadOnlyForTcp) {
    SimulatedWindows w;
    w.openPorts = {{6, 3050}, {17, 3050}, {6, 80}};
    EXPECT_TRUE(IsTcpPortListed(w, 3050));
    EXPECT_EQ(w.calls, (std::vector<std::string>{"OpenPorts", "ReadProtocol", "ReadPort", "ReadProtocol",
                                                 "ReadProtocol", "ReadPort"}));
}

struct PortButton : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain form{platform};
};

TEST_F(PortButton, AlreadyOpenAddsNothingAndDoesNotRefresh) {
    windows.openPorts = {{6, 3050}};
    form.btnPortClick();
    EXPECT_TRUE(windows.addedPorts.empty());
    EXPECT_EQ(form.lKom.Caption, "lKom");
    EXPECT_EQ(windows.pausedMilliseconds, 0u);
}

TEST_F(PortButton, AddsTheFirebirdEntryWaitsAndRefreshes) {
    windows.firewallEnabledFlag = -1;
    windows.openPorts = {{17, 3050}};
    form.btnPortClick();
    ASSERT_EQ(windows.addedPorts.size(), 1u);
    const NewFirewallPort& e = windows.addedPorts[0];
    EXPECT_EQ(e.Port, 3050);
    EXPECT_EQ(e.Name, "Firebird");
    EXPECT_EQ(e.Protocol, 6);
    EXPECT_EQ(e.Scope, 0);
    EXPECT_TRUE(e.Enabled);
    EXPECT_EQ(e.IpVersion, 2);
    EXPECT_EQ(windows.pausedMilliseconds, 100u);
    EXPECT_EQ(form.lZaporaInfo.Caption, "Port 3050 jest otwarty.");
    EXPECT_FALSE(form.btnPort.Enabled);
}

TEST_F(PortButton, FirewallErrorsReachTheCallerWithoutARefresh) {
    windows.firewallError = "Klasa nie jest zarejestrowana";
    EXPECT_THROW(form.btnPortClick(), PlatformError);
    EXPECT_EQ(form.lKom.Caption, "lKom");
}
}  // namespace
