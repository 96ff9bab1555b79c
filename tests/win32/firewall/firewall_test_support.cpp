#include "tests/win32/firewall/firewall_test_support.h"

#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "tests/fixtures/firewall_standin/firewall_standin_state.h"

namespace firewalltest {
namespace {
namespace standin = firewall_standin;

std::wstring standinPath;  // as Windows sees it

// The classes behind "HNetCfg.FwMgr" and "HNetCfg.FwOpenPort". Wine looks up
// their server under HKEY_LOCAL_MACHINE only; classes of the user are ignored.
const wchar_t* const FirewallClasses[] = {
    L"{304CE942-6E39-40D8-943A-B913C40C9CD4}",
    L"{0CA545C6-37AD-4A6C-BF92-9F7610067EF5}",
};
// The prefix's own servers while the stand-in is registered, kept in the
// registry so that a run which dies half-way can still put them back.
const wchar_t TestKey[] = L"Software\\UstawnikTest";
const wchar_t BackupKey[] = L"Software\\UstawnikTest\\FirewallServersBackup";

std::wstring ServerKey(const wchar_t* clsid) {
    return std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\InprocServer32";
}

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

std::optional<RegistryValue> ReadValue(HKEY root, const std::wstring& key, const wchar_t* name) {
    RegistryValue value;
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, value.data.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    return value;
}

void WriteValue(HKEY root, const std::wstring& key, const wchar_t* name, const RegistryValue& value) {
    const LONG status = RegSetKeyValueW(root, key.c_str(), name, value.type, value.data.data(),
                                        static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + Narrow(key) + ": " + SystemMessage(static_cast<DWORD>(status)));
}

RegistryValue TextValue(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return {REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}

std::wstring ServerOf(const wchar_t* clsid) {
    const auto value = ReadValue(HKEY_LOCAL_MACHINE, ServerKey(clsid), nullptr);
    if (!value) return {};
    return std::wstring(reinterpret_cast<const wchar_t*>(value->data.data()), value->data.size() / sizeof(wchar_t))
        .c_str();
}
}  // namespace

void SetStandinPath(const std::wstring& buildPath) {
    standinPath = buildPath;
    // Under Wine the build's paths are Linux paths, which only Wine can map
    // to a drive.
    using ToDosName = wchar_t*(CDECL*)(const char*);
    const auto toDos = reinterpret_cast<ToDosName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
    if (toDos != nullptr && !buildPath.empty() && buildPath.front() == L'/') {
        if (wchar_t* dos = toDos(Narrow(buildPath).c_str())) {
            standinPath = dos;
            HeapFree(GetProcessHeap(), 0, dos);
        }
    }
}

bool StandinIsRegistered() {
    for (const wchar_t* clsid : FirewallClasses)
        if (_wcsicmp(ServerOf(clsid).c_str(), standinPath.c_str()) == 0) return true;
    return false;
}

void RestoreFirewallServers() {
    for (const wchar_t* clsid : FirewallClasses) {
        if (const auto saved = ReadValue(HKEY_CURRENT_USER, BackupKey, clsid)) {
            WriteValue(HKEY_LOCAL_MACHINE, ServerKey(clsid), nullptr, *saved);
            RegDeleteKeyValueW(HKEY_CURRENT_USER, BackupKey, clsid);
        }
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, BackupKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, TestKey);  // only when nothing else is kept there
}

StandinRegistration::StandinRegistration() {
    if (standinPath.empty()) throw std::runtime_error("no --standin=DLL given");
    try {
        for (const wchar_t* clsid : FirewallClasses) {
            const auto original = ReadValue(HKEY_LOCAL_MACHINE, ServerKey(clsid), nullptr);
            if (!original) throw std::runtime_error("the prefix has no server for " + Narrow(clsid));
            WriteValue(HKEY_CURRENT_USER, BackupKey, clsid, *original);
            WriteValue(HKEY_LOCAL_MACHINE, ServerKey(clsid), nullptr, TextValue(standinPath));
        }
    } catch (...) {
        RestoreFirewallServers();
        throw;
    }
}

StandinRegistration::~StandinRegistration() { RestoreFirewallServers(); }

void StandinState::Clear() {
    RegDeleteTreeW(HKEY_CURRENT_USER, standin::StateKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, TestKey);  // only when nothing else is kept there
}

void StandinState::Set(const wchar_t* name, DWORD value) {
    standin::WriteDword(standin::OpenState().get(), name, value);
}

void StandinState::SetPorts(const Lines& ports) {
    standin::WriteLines(standin::OpenState().get(), standin::Ports, ports);
}

Lines StandinState::Read(const wchar_t* name) const { return standin::ReadLines(standin::OpenState().get(), name); }

DWORD StandinState::LiveObjects() const {
    return standin::ReadDword(standin::OpenState().get(), standin::LiveObjects).value_or(0);
}

DWORD StandinState::AddedCount() const {
    DWORD count = 0;
    RegQueryInfoKeyW(standin::OpenState(standin::AddedKey).get(), nullptr, nullptr, nullptr, &count, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return count;
}

unique_hkey StandinState::Added(int number) const {
    return standin::OpenState(std::wstring(standin::AddedKey) + L"\\" + std::to_wstring(number));
}

}  // namespace firewalltest
