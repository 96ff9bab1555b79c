// What Wine's own firewall objects answer, member by member, to the calls an
// addition makes: why the program's addition fails under Wine, and that Add
// itself would take the entry without keeping it.
// (Its own file: the decisions' constants share names with <netfw.h>.)
#include <windows.h>
#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include "platform/win32/com_ptr.h"
#include "tests/fixtures/firewall_standin/firewall_standin_state.h"
#include "tests/win32/firewall/firewall_test_support.h"

namespace {
using namespace firewalltest;

template <typename T>
ComPtr<T> Create(const wchar_t* progId) {
    ComPtr<T> object;
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), object.put_void()), S_OK);
    return object;
}

TEST(WineFirewallObjectsTest, TheEntryRefusesScopeAndIpVersionAndAddAcceptsIt) {
    ASSERT_FALSE(StandinIsRegistered());
    StandinState state;

    auto entry = Create<INetFwOpenPort>(L"HNetCfg.FwOpenPort");
    ASSERT_TRUE(entry);
    BSTR name = SysAllocString(L"Firebird");
    // In the order the program sets them; the first refusal ends its addition.
    EXPECT_EQ(entry->put_Port(3050), S_OK);
    EXPECT_EQ(entry->put_Name(name), S_OK);
    EXPECT_EQ(entry->put_Protocol(NET_FW_IP_PROTOCOL_TCP), S_OK);
    EXPECT_EQ(entry->put_Scope(NET_FW_SCOPE_ALL), E_NOTIMPL);
    EXPECT_EQ(entry->put_Enabled(VARIANT_TRUE), S_OK);
    EXPECT_EQ(entry->put_IpVersion(NET_FW_IP_VERSION_ANY), E_NOTIMPL);
    SysFreeString(name);

    auto manager = Create<INetFwMgr>(L"HNetCfg.FwMgr");
    ASSERT_TRUE(manager);
    ComPtr<INetFwPolicy> policy;
    ASSERT_EQ(manager->get_LocalPolicy(policy.put()), S_OK);
    ComPtr<INetFwProfile> profile;
    ASSERT_EQ(policy->get_CurrentProfile(profile.put()), S_OK);
    ComPtr<INetFwOpenPorts> ports;
    ASSERT_EQ(profile->get_GloballyOpenPorts(ports.put()), S_OK);
    EXPECT_EQ(ports->Add(entry.get()), S_OK);
    // Nothing to read back: the list stays closed to enumeration.
    ComPtr<IUnknown> enumerator;
    EXPECT_EQ(ports->get__NewEnum(enumerator.put()), E_NOTIMPL);

    EXPECT_EQ(state.Read(firewall_standin::Created), Lines{}) << "the stand-in answered instead of Wine's objects";
}
}  // namespace
