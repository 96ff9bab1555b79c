#include <charconv>
#include <cstring>

#include "app/uMain.h"
#include "installer/uWaiting.h"
#include "common/uQelGlobals.h"
#include "platform/errors.h"

namespace {
constexpr const char* Question = "Pytanie";
constexpr unsigned QuestionFlags = mb::IconQuestion | mb::YesNo;
constexpr const char* PleaseWait = "Proszę czekać...";
constexpr const char* InternetSettingsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr std::size_t ProxyServerBuffer = 257;
constexpr std::size_t ProxyEnableBuffer = 4;

std::string WithTrailingDelimiter(const std::string& dir) {
    return !dir.empty() && dir.back() == '\\' ? dir : dir + "\\";
}

// A port written in the proxy setting; 0 when the text is no integer or
// does not fit.
std::int32_t PortFrom(const std::string& text) {
    if (!IsInteger(text)) return 0;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}
}  // namespace

void TfrmMain::rUtlClick() {
    std::string switches = InstallerSwitches;
    if (FRepairMode) {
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
    if (platform_.files.FileExists(inTemp) && InstallerVerified(inTemp)) {
        platform_.shell.Open(inTemp, switches);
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
// maker's exact file is worth starting, anything else counts as absent.
bool TfrmMain::InstallerVerified(const std::string& path) {
    if (InstallerSha256.empty()) return false;
    try {
        return SameDigest(platform_.hashing.FileSha256(path), InstallerSha256);
    } catch (const PlatformError&) {
        return false;
    }
}

void TfrmMain::SearchCdDrives(const std::string& switches) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (platform_.drives.DriveType(root) != drive::CdRom) continue;
        WaitingGuard waiting(platform_.waiting, PleaseWait, false);
        std::string found;
        FindInstaller(root, found);
        if (!found.empty() && platform_.files.FileExists(found)) platform_.shell.Open(found, switches);
    }
}

void TfrmMain::FindInstaller(const std::string& Dir, std::string& Found) {
    Found.clear();
    if (auto name = platform_.drives.FindFirstName(Dir + InstallerFileName)) {
        Found = Dir + *name;
        return;
    }
    platform_.pump.ProcessMessages();
    platform_.drives.VisitEntries(Dir + "*.*", [&](const FolderEntry& entry) {
        if (!entry.directory || entry.name == "." || entry.name == "..") return true;
        FindInstaller(WithTrailingDelimiter(Dir + entry.name), Found);
        return Found.empty();
    });
}

void TfrmMain::GetProxySettings(bool& Enabled, std::string& Host, std::int32_t& Port) {
    Enabled = false;
    Host.clear();
    Port = 0;
    if (auto server = platform_.registry.ReadRawValue(RootKey::CurrentUser, InternetSettingsKey,
                                                      "ProxyServer", ProxyServerBuffer)) {
        std::string text(server->begin(), server->end());
        text = text.substr(0, text.find('\0'));
        Host = CopyBefore(text, ":", true, 1, 1);
        Port = PortFrom(CopyAfter(text, ":", false, 1));
    }
    if (auto enable = platform_.registry.ReadRawValue(RootKey::CurrentUser, InternetSettingsKey,
                                                      "ProxyEnable", ProxyEnableBuffer)) {
        std::uint8_t bytes[ProxyEnableBuffer] = {};
        std::memcpy(bytes, enable->data(), std::min(enable->size(), sizeof bytes));
        Enabled = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
    }
}
