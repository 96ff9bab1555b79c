// Win32Firewall and the firewall decisions over it, with the real COM calls:
// against Wine's own firewall objects as the prefix has them, and against the
// stand-in COM server of tests/fixtures/firewall_standin registered in their
// place, whose state the tests set and read back.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "firewall/u_WindowsFirewall.h"
#include "platform/errors.h"
#include "platform/win32/firewall_win32.h"
#include "platform/win32/system_error.h"
#include "tests/fixtures/firewall_standin/firewall_standin_state.h"
#include "tests/win32/firewall/firewall_test_support.h"

namespace {
using namespace firewalltest;
namespace standin = firewall_standin;

// ------------------------------------------------------ Wine's own objects

class WineFirewallTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(StandinIsRegistered()); }
    void TearDown() override {
        EXPECT_EQ(state.Read(standin::Created), Lines{}) << "the stand-in answered instead of Wine's objects";
    }

    StandinState state;
    Win32Firewall firewall;
};

TEST_F(WineFirewallTest, TheFirewallReadsOff) {
    EXPECT_EQ(firewall.FirewallEnabledFlag(), 0);
    EXPECT_FALSE(IsFirewallEnabled(firewall));
}

TEST_F(WineFirewallTest, TheOpenPortsCannotBeListed) {
    const auto error = ErrorOf([&] { IsTcpPortListed(firewall, FirebirdPort); });
    ASSERT_TRUE(error);
    std::printf("Wine's open-port enumeration fails with 0x%08X: %s\n", static_cast<unsigned>(error->code()),
                error->what());
    EXPECT_EQ(error->code(), static_cast<std::uint32_t>(E_NOTIMPL));
    EXPECT_EQ(error->what(), SystemMessage(error->code()));
    EXPECT_NE(std::string(error->what()), "");
}

TEST_F(WineFirewallTest, AddingAPortFailsBecauseTheEntryRefusesItsScope) {
    const auto error = ErrorOf([&] {
        AddFirewallPort(firewall, FirebirdPort, "Firebird", FirewallProtocolTcp, FirewallScopeAll, true,
                        FirewallIpVersionAny);
    });
    ASSERT_TRUE(error);
    std::printf("Wine's firewall refuses the new entry with 0x%08X: %s\n", static_cast<unsigned>(error->code()),
                error->what());
    EXPECT_EQ(error->code(), static_cast<std::uint32_t>(E_NOTIMPL));
    EXPECT_EQ(error->what(), SystemMessage(error->code()));
}

// ---------------------------------------------------------- the stand-in

class StandinFirewallTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Each test calls into the firewall: a silent stand-in means the
        // system's objects answered and proved nothing. Every call, also one
        // that failed, must have released all it took.
        EXPECT_NE(state.Read(standin::Created), Lines{}) << "no call reached the stand-in";
        EXPECT_EQ(state.LiveObjects(), 0u) << "objects of the stand-in were not released";
    }

    StandinState state;
    StandinRegistration registration;
    Win32Firewall firewall;
};

TEST_F(StandinFirewallTest, TheFlagIsTheCurrentProfilesAndAnyNonZeroIsOn) {
    struct Case {
        const char* name;
        std::optional<DWORD> stored;
        std::int16_t flag;
        bool enabled;
    } cases[] = {
        {"never set", std::nullopt, 0, false},
        {"off", 0, 0, false},
        {"on", 0xFFFF, -1, true},
        {"an unusual non-zero", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandinState::Clear();
        if (c.stored) state.Set(standin::Enabled, *c.stored);
        EXPECT_EQ(firewall.FirewallEnabledFlag(), c.flag);
        EXPECT_EQ(IsFirewallEnabled(firewall), c.enabled);
        // Nothing is kept between calls: each made its own manager.
        EXPECT_EQ(state.Read(standin::Created), (Lines{L"FwMgr", L"FwMgr"}));
    }
}

TEST_F(StandinFirewallTest, TcpPortIsListedByProtocolAndPortAmongAllEntries) {
    struct Case {
        const char* name;
        Lines ports;
        bool listed;
    } cases[] = {
        {"no entries", {}, false},
        {"TCP 3050 alone", {L"6:3050"}, true},
        {"UDP 3050 only", {L"17:3050"}, false},
        {"neighbours only", {L"6:3049", L"6:3051", L"17:3050"}, false},
        {"first of several", {L"6:3050", L"17:137", L"6:80"}, true},
        {"last of several", {L"17:137", L"6:80", L"17:3050", L"6:3050"}, true},
        {"twice", {L"6:3050", L"6:3050"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.SetPorts(c.ports);
        EXPECT_EQ(IsTcpPortListed(firewall, FirebirdPort), c.listed);
    }
    // The firewall being off changes nothing about the list.
    state.Set(standin::Enabled, 0);
    state.SetPorts({L"6:3050"});
    EXPECT_TRUE(IsTcpPortListed(firewall, FirebirdPort));

    // The count of live objects sees those of a call in progress, so its
    // return to 0 after every call means something.
    DWORD liveDuringVisit = 0;
    firewall.VisitGloballyOpenPorts([&](FirewallOpenPort&) { liveDuringVisit = state.LiveObjects(); });
    EXPECT_GT(liveDuringVisit, 0u);
}

TEST_F(StandinFirewallTest, AddRecordsTheSixValuesAndThePortIsListedAfterwards) {
    struct Case {
        const char* name;
        std::int32_t port;
        std::string entryName;
        std::int32_t protocol, scope;
        bool enabled;
        std::int32_t ipVersion;
        std::wstring recordedName;
        DWORD recordedEnabled;
        std::wstring listLine;
    } cases[] = {
        {"the program's entry", 3050, "Firebird", 6, 0, true, 2, L"Firebird", 0xFFFFFFFF, L"6:3050"},
        {"other values, a Polish name", 3051, "Zapora łódź", 17, 1, false, 0, L"Zapora \u0142\u00f3d\u017a", 0,
         L"17:3051"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandinState::Clear();
        state.SetPorts({L"17:137"});
        ASSERT_FALSE(IsTcpPortListed(firewall, c.port));

        AddFirewallPort(firewall, c.port, c.entryName, c.protocol, c.scope, c.enabled, c.ipVersion);

        // The check made a manager; the addition a manager and then an entry.
        EXPECT_EQ(state.Read(standin::Created), (Lines{L"FwMgr", L"FwMgr", L"FwOpenPort"}));
        ASSERT_EQ(state.AddedCount(), 1u);
        const auto entry = state.Added(1);
        EXPECT_EQ(standin::ReadDword(entry.get(), L"Port"), static_cast<DWORD>(c.port));
        EXPECT_EQ(standin::ReadText(entry.get(), L"Name"), c.recordedName);
        EXPECT_EQ(standin::ReadDword(entry.get(), L"Protocol"), static_cast<DWORD>(c.protocol));
        EXPECT_EQ(standin::ReadDword(entry.get(), L"Scope"), static_cast<DWORD>(c.scope));
        EXPECT_EQ(standin::ReadDword(entry.get(), L"Enabled"), c.recordedEnabled);
        EXPECT_EQ(standin::ReadDword(entry.get(), L"IpVersion"), static_cast<DWORD>(c.ipVersion));
        EXPECT_EQ(standin::ReadText(entry.get(), standin::SetOrder),
                  std::wstring(L"Port,Name,Protocol,Scope,Enabled,IpVersion"));
        EXPECT_EQ(state.Read(standin::Ports), (Lines{L"17:137", c.listLine}));
        EXPECT_EQ(IsTcpPortListed(firewall, c.port), c.protocol == FirewallProtocolTcp);
    }
}

TEST_F(StandinFirewallTest, AFailingEnumerationRaisesTheSystemsText) {
    state.SetPorts({L"6:3050"});
    state.SetFailure(standin::NewEnumFails, E_ACCESSDENIED);
    const auto error = ErrorOf([&] { IsTcpPortListed(firewall, FirebirdPort); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<std::uint32_t>(E_ACCESSDENIED));
    EXPECT_EQ(error->what(), SystemMessage(static_cast<DWORD>(E_ACCESSDENIED)));
}

TEST_F(StandinFirewallTest, AFailingReadOfAnEntryRaisesTheSystemsText) {
    state.SetPorts({L"17:137", L"6:3050"});
    state.SetFailure(standin::InvokeFails, DISP_E_EXCEPTION);
    const auto error = ErrorOf([&] { IsTcpPortListed(firewall, FirebirdPort); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<std::uint32_t>(DISP_E_EXCEPTION));
    EXPECT_EQ(error->what(), SystemMessage(static_cast<DWORD>(DISP_E_EXCEPTION)));
}

TEST_F(StandinFirewallTest, AFailingNextEndsTheListQuietlyWithWhatWasFound) {
    struct Case {
        const char* name;
        Lines ports;
        DWORD failAfter;
        bool listed;
    } cases[] = {
        {"fails at once", {L"6:3050"}, 0, false},
        {"fails after the match", {L"6:3050", L"6:80"}, 1, true},
        {"fails before the match", {L"6:80", L"6:3050"}, 1, false},
        {"fails instead of the end", {L"6:3050"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.SetPorts(c.ports);
        state.Set(standin::NextFailsAfter, c.failAfter);
        bool listed = !c.listed;
        EXPECT_NO_THROW(listed = IsTcpPortListed(firewall, FirebirdPort));
        EXPECT_EQ(listed, c.listed);
    }
}
}  // namespace
