#include <algorithm>
#include <cctype>

#include "app/uMain.h"
#include "installer/uWaiting.h"
#include "platform/errors.h"

// The digest of the maker's installer is a build setting (USTAWNIK_INSTALLER_SHA256).
#ifndef USTAWNIK_INSTALLER_SHA256
#define USTAWNIK_INSTALLER_SHA256 ""
#endif

namespace {
constexpr unsigned ConnectTimeoutMs = 5000;
constexpr unsigned ReadTimeoutMs = 0;
constexpr const char* Accept = "text/html, */*";
constexpr const char* UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
constexpr std::int64_t MaxReserved = 256 * 1024 * 1024;

// The body in memory, with the client's progress events passed to the form.
class BodyInMemory final : public HttpBodySink {
public:
    explicit BodyInMemory(TfrmMain& form) : form_(form) {}
    void WorkBegin(std::int64_t announced) override {
        // Room for the announced body at once, within reason: the length is the server's word.
        if (announced > 0 && announced <= MaxReserved) body.reserve(static_cast<std::size_t>(announced));
        form_.IdHTTPWorkBegin(TWorkMode::wmRead, announced);
    }
    void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) override {
        body.insert(body.end(), piece, piece + size);
        form_.IdHTTPWork(TWorkMode::wmRead, count);
    }
    std::vector<std::uint8_t> body;

private:
    TfrmMain& form_;
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

std::string ExpectedInstallerSha256() { return Lower(USTAWNIK_INSTALLER_SHA256); }

bool SameDigest(const std::string& a, const std::string& b) { return !a.empty() && Lower(a) == Lower(b); }

void TfrmMain::IdHTTPWorkBegin(TWorkMode, std::int64_t AWorkCountMax) { FDownloadSize = AWorkCountMax; }

void TfrmMain::IdHTTPWork(TWorkMode, std::int64_t AWorkCount) {
    // Without an announced length there is no share to show, only activity.
    if (FDownloadSize <= 0) {
        platform_.waiting.SetProgressUnknown();
        return;
    }
    SetWaitingProgress(platform_.waiting,
                       static_cast<std::int32_t>(std::min<std::int64_t>(AWorkCount * 100 / FDownloadSize, 100)));
}

// Nothing downloaded is started unless it is the maker's file, byte for byte:
// with no digest to compare against, the download does not even begin.
void TfrmMain::DownloadInstaller(const std::string& switches) {
    if (InstallerSha256.empty())
        throw InstallerError(
            "Nie można sprawdzić instalatora serwera Firebird pobranego z internetu: w programie brak "
            "jego sumy kontrolnej SHA-256.\rInstalator nie został pobrany.");
    const std::string target = GetTempDirectory() + InstallerFileName;
    // A copy that did not verify stays out of the way whatever happens next.
    if (platform_.files.FileExists(target)) platform_.files.RemoveFile(target);
    std::vector<std::uint8_t> body = FetchInstaller();
    SaveVerifiedInstaller(body, target);
    if (platform_.files.FileExists(target)) platform_.shell.Open(target, switches);
}

std::vector<std::uint8_t> TfrmMain::FetchInstaller() {
    bool enabled = false;
    std::string host;
    std::int32_t port = 0;
    GetProxySettings(enabled, host, port);
    if (enabled) {
        FProxyPort = port;
        FProxyHost = host;
    }
    HttpGetRequest request;
    request.url = rUtl.URL;
    request.accept = Accept;
    request.userAgent = UserAgent;
    request.proxyHost = FProxyHost;
    request.proxyPort = FProxyPort;
    request.connectTimeoutMs = ConnectTimeoutMs;
    request.readTimeoutMs = ReadTimeoutMs;

    BodyInMemory body(*this);
    WaitingGuard waiting(platform_.waiting, "Proszę czekać...", true);
    try {
        platform_.http.Get(request, body);
    } catch (const std::exception& e) {
        throw InstallerError(std::string("Pobieranie instalatora serwera Firebird nie powiodło się.\r") +
                             e.what());
    }
    return std::move(body.body);
}

// The file takes the installer's name only after its digest matched; until
// then it lies under a name that no later run starts, and a failure removes it.
void TfrmMain::SaveVerifiedInstaller(const std::vector<std::uint8_t>& body, const std::string& target) {
    const std::string partial = target + InstallerPartialSuffix;
    std::string digest;
    try {
        platform_.files.WriteWholeFile(partial, body);
        digest = platform_.hashing.FileSha256(partial);
    } catch (const std::exception& e) {
        platform_.files.RemoveFile(partial);
        throw InstallerError(
            std::string("Nie można zapisać pobranego instalatora serwera Firebird w folderze tymczasowym.\r") +
            e.what());
    }
    if (!SameDigest(digest, InstallerSha256)) {
        platform_.files.RemoveFile(partial);
        throw InstallerError(
            "Pobrany plik nie jest instalatorem serwera Firebird: jego suma kontrolna SHA-256 jest inna "
            "niż oczekiwana.\rPlik został usunięty i nie zostanie uruchomiony.");
    }
    try {
        platform_.files.RenameOver(partial, target);
    } catch (...) {
        platform_.files.RemoveFile(partial);
        throw;
    }
}
