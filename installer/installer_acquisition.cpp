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
// A disc's installer lies near its root; a mounted image, which reads as a
// CD, can hold any tree a user made: the search goes this deep at most and
// gives each drive this long.
constexpr std::size_t CdSearchDepth = 8;
constexpr std::uint64_t CdSearchMsPerDrive = 30'000;

// Folders below the drive's root: "D:\" is 0, "D:\a\b\" is 2.
std::size_t FolderDepth(const std::string& dir) {
    const auto separators = static_cast<std::size_t>(std::count(dir.begin(), dir.end(), '\\'));
    return separators > 0 ? separators - 1 : 0;
}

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
    if (CdChosen()) {
        SourceResult cd = SearchCdDrives();
        if (cd.held) return {std::move(cd.held)};
        if (cd.outcome != SourceOutcome::Refused) return {};
    }
    if (Ask(platform_.messages, Question::DownloadInstaller) == mb::IdYes) return {DownloadInstaller()};
    return {};
}

std::string InstallerAcquisition::GetTempDirectory() { return WithTrailingBackslash(platform_.system.TempPath()); }

bool InstallerAcquisition::CdChosen() {
    if (cdAnswer == CdAnswer::Person) return Ask(platform_.messages, Question::InstallerOnCd) == mb::IdYes;
    // A drive with no disc must not stand in for the download.
    const bool onCd = InstallerOnCd();
    Answered(platform_.messages, Question::InstallerOnCd, onCd ? mb::IdYes : mb::IdNo);
    return onCd;
}

// One installer per click: the first CD whose installer may start ends the
// search (a second copy could not take the name of the one held).
InstallerAcquisition::SourceResult InstallerAcquisition::SearchCdDrives() {
    SourceResult result;
    ForEachInstallerOnCd([&](const std::string& found) {
        SourceResult copy = CheckedCopy(found);
        if (copy.outcome == SourceOutcome::Refused) result.outcome = copy.outcome;
        if (!copy.held) return false;
        result = std::move(copy);
        return true;
    });
    return result;
}

bool InstallerAcquisition::InstallerOnCd() {
    return ForEachInstallerOnCd([](const std::string&) { return true; });
}

// The installer of each CD-ROM drive, A: to Z:, until `take` takes one; a
// drive's search shows the waiting window and ends when the drive's time is up.
bool InstallerAcquisition::ForEachInstallerOnCd(const std::function<bool(const std::string& found)>& take) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (platform_.drives.DriveType(root) != drive::CdRom) continue;
        std::string found;
        {
            WaitingGuard waiting(platform_.waiting, PleaseWait, false);
            cdSearchEnds_ = platform_.system.MonotonicMilliseconds() + CdSearchMsPerDrive;
            FindInstaller(root, found);
            cdSearchEnds_.reset();
        }
        if (!found.empty() && platform_.files.FileExists(found) && take(found)) return true;
    }
    return false;
}

bool InstallerAcquisition::CdSearchTimeUp() {
    return cdSearchEnds_ && platform_.system.MonotonicMilliseconds() >= *cdSearchEnds_;
}

void InstallerAcquisition::FindInstaller(const std::string& Dir, std::string& Found) {
    Found.clear();
    if (auto name = platform_.drives.FindFirstName(Dir + InstallerFileName)) {
        Found = Dir + *name;
        return;
    }
    if (FolderDepth(Dir) >= CdSearchDepth || CdSearchTimeUp()) return;
    platform_.pump.ProcessMessages();
    platform_.drives.VisitEntries(Dir + "*.*", [&](const FolderEntry& entry) {
        if (!entry.directory || entry.name == "." || entry.name == "..") return true;
        FindInstaller(WithTrailingBackslash(Dir + entry.name), Found);
        return Found.empty() && !CdSearchTimeUp();
    });
}

// The user's proxy switched on, as the system reads it: a list of proxies
// per protocol gives the one for http://; a proxy that is switched on but
// cannot be used is an error rather than a silent connection around it.
void InstallerAcquisition::GetProxySettings(bool& Enabled, std::string& Host, std::int32_t& Port) {
    Enabled = false;
    Host.clear();
    Port = 0;
    const UserProxyConfig user = platform_.http.UserProxy();
    if (!user.proxy) return;
    Enabled = true;
    if (const std::optional<ProxyAddress> proxy = ProxyForHttp(*user.proxy)) {
        Host = proxy->host;
        Port = proxy->port;
    } else if (std::any_of(user.proxy->begin(), user.proxy->end(), [](unsigned char c) { return c > 32; })) {
        throw InstallerError(
            "Nie można użyć serwera proxy z ustawień internetowych systemu Windows: wartość ProxyServer \"" +
            Printable(*user.proxy) +
            "\" nie wskazuje serwera proxy, którego można użyć dla protokołu HTTP.\rPopraw ją (host:port albo "
            "http=host:port) lub wyłącz serwer proxy i spróbuj ponownie.");
    }
}

namespace {
// A proxy list from the automatic configuration: its first proxy for http://.
InstallerAcquisition::ProxyChoice Automatic(const AutomaticProxy& answer, const std::string& source) {
    InstallerAcquisition::ProxyChoice choice;
    if (!answer.proxy) {
        choice.note = "bez serwera proxy (" + source + ": połączenie bezpośrednie)";
        return choice;
    }
    const std::optional<ProxyAddress> proxy = ProxyForHttp(*answer.proxy);
    if (!proxy)
        throw InstallerError("Nie można użyć serwera proxy wskazanego przez " + source + ": \"" +
                             Printable(*answer.proxy) +
                             "\" nie wskazuje serwera proxy, którego można użyć dla protokołu HTTP.\rPopraw "
                             "konfigurację serwera proxy i spróbuj ponownie.");
    choice.enabled = true;
    choice.host = proxy->host;
    choice.port = proxy->port;
    choice.note = "serwer proxy wskazany przez " + source + " " + ProxyText(choice.host, choice.port);
    return choice;
}
}  // namespace

// As the system resolves it: the settings detected on the network, then the
// configuration script, then the proxy named; with none of them switched on
// (SYSTEM's own settings often have none) the machine's setting for the
// system's HTTP client. Whatever names a proxy decides: a script that cannot
// be used, or a proxy that cannot, is an error and never a way around it.
// Detection that finds nothing is the usual case and passes to the next.
InstallerAcquisition::ProxyChoice InstallerAcquisition::ChooseProxy(const std::string& url) {
    UserProxyConfig user;
    std::string unreadable;
    try {
        user = platform_.http.UserProxy();
    } catch (const PlatformError& e) {
        unreadable = std::string("ustawienia użytkownika nieczytelne: ") + e.what() + "; ";
    }
    if (user.autoDetect) {
        try {
            const AutomaticProxy detected = platform_.http.ProxyForUrl(url, true, "");
            if (detected.found) return Automatic(detected, "automatyczne wykrywanie ustawień");
        } catch (const PlatformError&) {
        }
    }
    if (!user.autoConfigUrl.empty()) {
        const std::string source = "skrypt konfiguracji " + user.autoConfigUrl;
        AutomaticProxy scripted;
        try {
            scripted = platform_.http.ProxyForUrl(url, false, user.autoConfigUrl);
        } catch (const PlatformError& e) {
            throw InstallerError(
                "Nie można użyć skryptu automatycznej konfiguracji serwera proxy \"" + Printable(user.autoConfigUrl) +
                "\" z ustawień internetowych systemu Windows.\r" + e.what() +
                "\rPopraw adres skryptu lub wyłącz go i spróbuj ponownie.");
        }
        if (!scripted.found) scripted.proxy.reset();
        return Automatic(scripted, source);
    }
    ProxyChoice choice;
    if (user.proxy && std::any_of(user.proxy->begin(), user.proxy->end(), [](unsigned char c) { return c > 32; })) {
        if (BypassesProxy(user.bypass, UrlHost(url))) {
            choice.note = "bez serwera proxy (adres pominięty w ustawieniach użytkownika)";
            return choice;
        }
        GetProxySettings(choice.enabled, choice.host, choice.port);
        choice.note = "serwer proxy użytkownika " + ProxyText(choice.host, choice.port);
        return choice;
    }
    const std::optional<std::string> machine = platform_.http.MachineProxy();
    if (!machine) {
        choice.note = "bez serwera proxy (" + unreadable + "brak ustawień użytkownika i komputera)";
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
    choice.note = unreadable.empty() ? "serwer proxy komputera (WinHTTP) " + ProxyText(choice.host, choice.port)
                                     : "serwer proxy komputera (WinHTTP) " + ProxyText(choice.host, choice.port) +
                                           " (" + unreadable.substr(0, unreadable.size() - 2) + ")";
    return choice;
}
