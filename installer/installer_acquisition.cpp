#include "installer/installer_acquisition.h"

#include <algorithm>
#include <cstring>

#include "common/paths.h"
#include "common/uQelGlobals.h"
#include "installer/uWaiting.h"
#include "platform/errors.h"

namespace {
constexpr const char* Question = "Pytanie";
constexpr unsigned QuestionFlags = mb::IconQuestion | mb::YesNo;
constexpr const char* PleaseWait = "Proszę czekać...";
constexpr const char* InternetSettingsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr std::size_t ProxyServerBuffer = 257;
constexpr std::size_t ProxyEnableBuffer = 4;

// The registry's bytes as a message may show them.
std::string Printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    return shown;
}
}  // namespace

void TInstallerAcquisition::rUtlClick() {
    std::string switches = InstallerSwitches;
    if (RepairMode()) {
        if (platform_.messages.Show("Włączono tryp NAPRAWY\rCzy chcesz kontynuować?", Question,
                                    QuestionFlags) != mb::IdYes)
            return;
        switches = InstallerRepairSwitches;
    }
    if (platform_.files.FileExists(InstallerFileName)) {
        platform_.shell.Open(InstallerFileName, switches);
        return;
    }
    const std::string inTemp = GetTempDirectory() + InstallerFileName;
    std::unique_ptr<HeldFile> verified;
    if (platform_.files.FileExists(inTemp)) verified = HoldVerifiedInstaller(inTemp);
    if (verified) {
        verified->Start(switches);
        verified.reset();  // the program runs: the file is the user's again
    } else if (platform_.messages.Show(
                   "Serwer Firebird może być uruchomiony z płyty CD lub z internetu.\r"
                   "Zaleca się instalację z płyty CD firmy Dalmor, gdyż przebiega ona szybciej.\r"
                   "Czy płyta CD została umieszona w napędzie?",
                   Question, QuestionFlags) == mb::IdYes) {
        SearchCdDrives(switches);
    } else if (platform_.messages.Show("Czy chcesz pobrać serwer Firebird z internetu?", Question,
                                       QuestionFlags) == mb::IdYes) {
        DownloadInstaller(switches);
    }
    RefreshStatus();
}

// The temporary folder holds what an earlier download left there; only the
// maker's exact file is worth starting, anything else counts as absent. The
// file stays held from the check to the start, so that another process of
// the user cannot put its own program there in between.
std::unique_ptr<HeldFile> TInstallerAcquisition::HoldVerifiedInstaller(const std::string& path) {
    if (InstallerSha256.empty()) return nullptr;
    try {
        auto held = platform_.hashing.Hold(path);
        if (SameDigest(held->Sha256(), InstallerSha256)) return held;
    } catch (const PlatformError&) {
    }
    return nullptr;
}

void TInstallerAcquisition::SearchCdDrives(const std::string& switches) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (platform_.drives.DriveType(root) != drive::CdRom) continue;
        WaitingGuard waiting(platform_.waiting, PleaseWait, false);
        std::string found;
        FindInstaller(root, found);
        if (!found.empty() && platform_.files.FileExists(found)) platform_.shell.Open(found, switches);
    }
}

void TInstallerAcquisition::FindInstaller(const std::string& Dir, std::string& Found) {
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
void TInstallerAcquisition::GetProxySettings(bool& Enabled, std::string& Host, std::int32_t& Port) {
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
