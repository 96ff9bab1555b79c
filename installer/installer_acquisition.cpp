#include "installer/installer_acquisition.h"

#include <algorithm>
#include <cstring>

#include "common/paths.h"
#include "common/uQelGlobals.h"
#include "installer/uWaiting.h"
#include "platform/errors.h"
#include "view/questions.h"

namespace {
constexpr const char* PleaseWait = "Proszę czekać...";
constexpr const char* InternetSettingsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr std::size_t ProxyServerBuffer = 257;
constexpr std::size_t ProxyEnableBuffer = 4;

std::string ProxyText(const std::string& host, std::int32_t port) {
    return port > 0 ? host + ":" + std::to_string(port) : host;
}

// The registry's bytes as a message may show them.
std::string Printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    return shown;
}
}  // namespace

void InstallerAcquisition::rUtlClick() {
    std::string switches = UnattendedSwitches.empty() ? std::string(InstallerSwitches) : UnattendedSwitches;
    if (owner_.repairMode()) {
        if (Ask(platform_.messages, Question::RepairMode) != mb::IdYes)
            return;
        switches = InstallerRepairSwitches;
    }
    const Obtained obtained = Obtain();
    if (obtained.held) obtained.held->Start(switches);
    if (!obtained.fromCurrentFolder) owner_.refreshStatus();
}

std::unique_ptr<HeldFile> InstallerAcquisition::ObtainInstaller() { return Obtain().held; }

InstallerAcquisition::Obtained InstallerAcquisition::Obtain() {
    if (platform_.files.FileExists(InstallerFileName)) {
        SourceResult here = CheckedCopy(platform_.files.FullLongPath(InstallerFileName));
        if (here.held) return {std::move(here.held), true};
    }
    // What an earlier run checked and kept comes before anything is looked
    // for again.
    if (auto kept = HoldVerifiedInstaller(InstallerFolder() + "\\" + InstallerFileName)) return {std::move(kept)};
    const std::string inTemp = GetTempDirectory() + InstallerFileName;
    if (platform_.files.FileExists(inTemp)) {
        SourceResult temp = CheckedCopy(inTemp);
        if (temp.held) return {std::move(temp.held)};
    }
    // A CD whose installer was refused leaves the download to be offered.
    if (Ask(platform_.messages, Question::InstallerOnCd) == mb::IdYes) {
        SourceResult cd = SearchCdDrives();
        if (cd.held) return {std::move(cd.held)};
        if (cd.outcome != SourceOutcome::Refused) return {};
    }
    if (Ask(platform_.messages, Question::DownloadInstaller) == mb::IdYes) return {DownloadInstaller()};
    return {};
}

std::string InstallerAcquisition::GetTempDirectory() { return WithTrailingBackslash(platform_.system.TempPath()); }

// One installer per click: the first CD whose installer may start ends the
// search (a second copy could not take the name of the one held).
InstallerAcquisition::SourceResult InstallerAcquisition::SearchCdDrives() {
    SourceResult result;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (platform_.drives.DriveType(root) != drive::CdRom) continue;
        std::string found;
        {
            WaitingGuard waiting(platform_.waiting, PleaseWait, false);
            FindInstaller(root, found);
        }
        if (found.empty() || !platform_.files.FileExists(found)) continue;
        SourceResult copy = CheckedCopy(found);
        if (copy.held) return copy;
        if (copy.outcome == SourceOutcome::Refused) result.outcome = copy.outcome;
    }
    return result;
}

void InstallerAcquisition::FindInstaller(const std::string& Dir, std::string& Found) {
    Found.clear();
    if (auto name = platform_.drives.FindFirstName(Dir + InstallerFileName)) {
        Found = Dir + *name;
        return;
    }
    platform_.pump.ProcessMessages();
    platform_.drives.VisitEntries(Dir + "*.*", [&](const FolderEntry& entry) {
        if (!entry.directory || entry.name == "." || entry.name == "..") return true;
        FindInstaller(WithTrailingBackslash(Dir + entry.name), Found);
        return Found.empty();
    });
}

// A list of proxies per protocol gives the one for http://; a proxy that is
// switched on but cannot be used is an error rather than a silent connection
// around it.
void InstallerAcquisition::GetProxySettings(bool& Enabled, std::string& Host, std::int32_t& Port) {
    Enabled = false;
    Host.clear();
    Port = 0;
    std::optional<std::string> text;
    std::optional<ProxyAddress> proxy;
    if (auto server = platform_.registry.ReadRawValue(RootKey::CurrentUser, InternetSettingsKey,
                                                      "ProxyServer", ProxyServerBuffer)) {
        text = std::string(server->begin(), server->end());
        text = text->substr(0, text->find('\0'));
        if ((proxy = ProxyForHttp(*text))) {
            Host = proxy->host;
            Port = proxy->port;
        }
    }
    if (auto enable = platform_.registry.ReadRawValue(RootKey::CurrentUser, InternetSettingsKey,
                                                      "ProxyEnable", ProxyEnableBuffer)) {
        std::uint8_t bytes[ProxyEnableBuffer] = {};
        std::memcpy(bytes, enable->data(), std::min(enable->size(), sizeof bytes));
        Enabled = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
    }
    if (Enabled && text && !proxy && std::any_of(text->begin(), text->end(), [](unsigned char c) { return c > 32; }))
        throw InstallerError(
            "Nie można użyć serwera proxy z ustawień internetowych systemu Windows: wartość ProxyServer \"" +
            Printable(*text) +
            "\" nie wskazuje serwera proxy, którego można użyć dla protokołu HTTP.\rPopraw ją (host:port albo http=host:port) lub wyłącz "
            "serwer proxy i spróbuj ponownie.");
}

// The user's setting decides whenever it exists, even switched off. SYSTEM,
// which runs the unattended way, has none: the machine's setting for the
// system's HTTP client serves then.
InstallerAcquisition::ProxyChoice InstallerAcquisition::ChooseProxy() {
    ProxyChoice choice;
    const bool userHasSetting =
        platform_.registry.ReadRawValue(RootKey::CurrentUser, InternetSettingsKey, "ProxyServer", ProxyServerBuffer) ||
        platform_.registry.ReadRawValue(RootKey::CurrentUser, InternetSettingsKey, "ProxyEnable", ProxyEnableBuffer);
    if (userHasSetting) {
        GetProxySettings(choice.enabled, choice.host, choice.port);
        choice.note = choice.enabled ? "serwer proxy użytkownika " + ProxyText(choice.host, choice.port)
                                     : "bez serwera proxy (wyłączony w ustawieniach użytkownika)";
        return choice;
    }
    const std::optional<std::string> machine = platform_.http.MachineProxy();
    if (!machine) {
        choice.note = "bez serwera proxy (brak ustawień użytkownika i komputera)";
        return choice;
    }
    const std::optional<ProxyAddress> proxy = ProxyForHttp(*machine);
    if (!proxy)
        throw InstallerError(
            "Nie można użyć serwera proxy z ustawień komputera (WinHTTP): \"" + Printable(*machine) +
            "\" nie wskazuje serwera proxy, którego można użyć dla protokołu HTTP.\rPopraw je poleceniem netsh "
            "winhttp set proxy i spróbuj ponownie.");
    choice.enabled = true;
    choice.host = proxy->host;
    choice.port = proxy->port;
    choice.note = "serwer proxy komputera (WinHTTP) " + ProxyText(choice.host, choice.port);
    return choice;
}
