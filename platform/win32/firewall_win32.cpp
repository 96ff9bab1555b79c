#include "platform/win32/firewall_win32.h"

#include <windows.h>
#include <netfw.h>
#include <oleauto.h>

#include "platform/win32/com_ptr.h"
#include "platform/win32/system_error.h"
#include "platform/win32/text.h"

namespace {
void Check(HRESULT hr) {
    if (FAILED(hr)) ThrowSystemError(static_cast<DWORD>(hr));
}

// Created the automation way, for IDispatch; the firewall's interfaces are
// dual, so the dispatch pointer serves as the named interface itself.
template <typename T>
ComPtr<T> CreateAutomationObject(const wchar_t* progId) {
    CLSID clsid{};
    Check(CLSIDFromProgID(progId, &clsid));
    ComPtr<T> object;
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                           object.put_void()));
    return object;
}

ComPtr<INetFwProfile> CurrentProfile(INetFwMgr* manager) {
    ComPtr<INetFwPolicy> policy;
    Check(manager->get_LocalPolicy(policy.put()));
    ComPtr<INetFwProfile> profile;
    Check(policy->get_CurrentProfile(profile.put()));
    return profile;
}

ComPtr<INetFwOpenPorts> GloballyOpenPorts(INetFwMgr* manager) {
    auto profile = CurrentProfile(manager);
    ComPtr<INetFwOpenPorts> ports;
    Check(profile->get_GloballyOpenPorts(ports.put()));
    return ports;
}

class VariantHolder {
public:
    VariantHolder() { VariantInit(&v); }
    ~VariantHolder() { VariantClear(&v); }
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    VARIANT v;
};

class BstrHolder {
public:
    explicit BstrHolder(const std::wstring& s) : b_(SysAllocString(s.c_str())) {}
    ~BstrHolder() { SysFreeString(b_); }
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;
    BSTR get() const { return b_; }

private:
    BSTR b_;
};

// An open-port entry read late-bound, by property name.
class DispatchOpenPort final : public FirewallOpenPort {
public:
    explicit DispatchOpenPort(IDispatch* entry) : entry_(entry) {}
    std::int32_t ReadProtocol() override { return ReadInteger(L"Protocol"); }
    std::int32_t ReadPort() override { return ReadInteger(L"Port"); }

private:
    std::int32_t ReadInteger(const wchar_t* name) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        Check(entry_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
        DISPPARAMS none{};
        VariantHolder result;
        Check(entry_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result.v,
                             nullptr, nullptr));
        Check(VariantChangeType(&result.v, &result.v, 0, VT_I4));
        return result.v.lVal;
    }

    IDispatch* entry_;
};
}  // namespace

std::int16_t Win32Firewall::FirewallEnabledFlag() {
    auto manager = CreateAutomationObject<INetFwMgr>(L"HNetCfg.FwMgr");
    auto profile = CurrentProfile(manager.get());
    VARIANT_BOOL enabled = VARIANT_FALSE;
    Check(profile->get_FirewallEnabled(&enabled));
    return enabled;
}

void Win32Firewall::VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) {
    auto manager = CreateAutomationObject<INetFwMgr>(L"HNetCfg.FwMgr");
    auto ports = GloballyOpenPorts(manager.get());
    ComPtr<IUnknown> enumObject;
    Check(ports->get__NewEnum(enumObject.put()));
    ComPtr<IEnumVARIANT> items;
    Check(enumObject->QueryInterface(IID_IEnumVARIANT, items.put_void()));
    items->Reset();
    for (;;) {
        VariantHolder item;
        ULONG fetched = 0;
        if (FAILED(items->Next(1, &item.v, &fetched)) || fetched == 0) break;
        if (item.v.vt != VT_DISPATCH || item.v.pdispVal == nullptr)
            Check(DISP_E_TYPEMISMATCH);
        DispatchOpenPort entry(item.v.pdispVal);
        visit(entry);
    }
}

void Win32Firewall::AddGloballyOpenPort(const NewFirewallPort& entry) {
    auto manager = CreateAutomationObject<INetFwMgr>(L"HNetCfg.FwMgr");
    auto port = CreateAutomationObject<INetFwOpenPort>(L"HNetCfg.FwOpenPort");
    Check(port->put_Port(entry.Port));
    BstrHolder name(Widen(entry.Name));
    Check(port->put_Name(name.get()));
    Check(port->put_Protocol(static_cast<NET_FW_IP_PROTOCOL>(entry.Protocol)));
    Check(port->put_Scope(static_cast<NET_FW_SCOPE>(entry.Scope)));
    Check(port->put_Enabled(entry.Enabled ? VARIANT_TRUE : VARIANT_FALSE));
    Check(port->put_IpVersion(static_cast<NET_FW_IP_VERSION>(entry.IpVersion)));
    auto ports = GloballyOpenPorts(manager.get());
    Check(ports->Add(port.get()));
}
