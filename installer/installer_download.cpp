#include "installer/installer_acquisition.h"

#include <algorithm>

#include "common/letter_case.h"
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
constexpr const char* DownloadFailed = "Pobieranie instalatora serwera Firebird nie powiodło się.\r";

[[noreturn]] void RefuseOversizedBody() {
    throw InstallerError(std::string(DownloadFailed) +
                         "Serwer wysyła plik większy niż 256 MB, a instalator jest znacznie mniejszy: pobieranie "
                         "przerwano, nic nie zostało zapisane.");
}

// The body in memory, with the client's progress events passed on.
class BodyInMemory final : public HttpBodySink {
public:
    explicit BodyInMemory(InstallerAcquisition& acquisition) : acquisition_(acquisition) {}
    void WorkBegin(std::int64_t announced) override {
        if (announced > MaxInstallerBytes) RefuseOversizedBody();
        if (announced > 0) body.reserve(static_cast<std::size_t>(announced));
        acquisition_.IdHTTPWorkBegin(TWorkMode::wmRead, announced);
    }
    void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) override {
        if (count > MaxInstallerBytes) RefuseOversizedBody();
        body.insert(body.end(), piece, piece + size);
        acquisition_.IdHTTPWork(TWorkMode::wmRead, count);
        acquisition_.DownloadWaiting();
    }
    void Waiting() override { acquisition_.DownloadWaiting(); }
    std::vector<std::uint8_t> body;

private:
    InstallerAcquisition& acquisition_;
};

std::string ParentFolder(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }
}  // namespace

std::string ExpectedInstallerSha256() { return AsciiLowered(USTAWNIK_INSTALLER_SHA256); }

bool SameDigest(const std::string& a, const std::string& b) { return !a.empty() && AsciiLowered(a) == AsciiLowered(b); }

void InstallerAcquisition::IdHTTPWorkBegin(TWorkMode, std::int64_t AWorkCountMax) { FDownloadSize = AWorkCountMax; }

void InstallerAcquisition::IdHTTPWork(TWorkMode, std::int64_t AWorkCount) {
    // Without an announced length there is no share to show, only activity.
    if (FDownloadSize <= 0) {
        platform_.waiting.SetProgressUnknown();
        return;
    }
    SetWaitingProgress(platform_.waiting,
                       static_cast<std::int32_t>(std::min<std::int64_t>(AWorkCount * 100 / FDownloadSize, 100)));
}

void InstallerAcquisition::DownloadWaiting() {
    platform_.pump.ProcessMessages();
    if (platform_.waiting.CancelRequested()) throw DownloadCancelled();
}

// Nothing downloaded is started unless it is the maker's file, byte for byte:
// with no digest to compare against, the download does not even begin. A
// download the user cancels leaves nothing and gives nothing to start.
std::unique_ptr<HeldFile> InstallerAcquisition::DownloadInstaller() {
    if (InstallerSha256.empty())
        throw InstallerError(
            "Nie można sprawdzić instalatora serwera Firebird pobranego z internetu: w programie brak "
            "jego sumy kontrolnej SHA-256.\rInstalator nie został pobrany.");
    const std::string target = InstallerFolder() + "\\" + InstallerFileName;
    // A copy that did not verify stays out of the way whatever happens next.
    if (platform_.files.FileExists(target)) platform_.files.RemoveFile(target);
    const std::optional<std::vector<std::uint8_t>> body = FetchInstaller();
    if (!body) return nullptr;
    return SaveVerifiedInstaller(*body, target);
}

std::optional<std::vector<std::uint8_t>> InstallerAcquisition::FetchInstaller() {
    HttpGetRequest request;
    request.url = owner_.installerUrl();
    const ProxyChoice proxy = ChooseProxy(request.url);
    if (proxy.enabled) {
        FProxyPort = proxy.port;
        FProxyHost = proxy.host;
    }
    request.accept = Accept;
    request.userAgent = UserAgent;
    request.proxyHost = FProxyHost;
    request.proxyPort = FProxyPort;
    request.connectTimeoutMs = ConnectTimeoutMs;
    request.readTimeoutMs = ReadTimeoutMs;
    request.stallTimeoutMs = DownloadStallMs;
    request.proxyNote = proxy.note;

    BodyInMemory body(*this);
    WaitingGuard waiting(platform_.waiting, "Proszę czekać...", true);
    platform_.waiting.AllowCancel();
    try {
        platform_.http.Get(request, body);
    } catch (const DownloadCancelled&) {
        return std::nullopt;
    } catch (const InstallerError&) {
        throw;
    } catch (const HttpStalled&) {
        throw InstallerError(std::string(DownloadFailed) + "Serwer nie przysłał żadnych danych przez " +
                             std::to_string(DownloadStallMs / 1000) +
                             " sekund: pobieranie przerwano, nic nie zostało zapisane.");
    } catch (const std::exception& e) {
        throw InstallerError(DownloadFailed + std::string(e.what()));
    }
    return std::move(body.body);
}

// The download is written under a name that no later run starts, by a file
// that must be new there (a link planted under that name is not followed),
// then held so that nobody else can change it while it is checked, takes the
// installer's name and is started. A failure removes it.
std::unique_ptr<HeldFile> InstallerAcquisition::SaveVerifiedInstaller(const std::vector<std::uint8_t>& body,
                                                          const std::string& target) {
    const std::string partial = target + InstallerPartialSuffix;
    std::unique_ptr<HeldFile> held;
    std::string digest;
    try {
        platform_.files.RemoveFile(partial);
        platform_.files.CreateNewFile(partial, body);
        held = platform_.hashing.Hold(partial);
        digest = held->Sha256();
    } catch (const std::exception& e) {
        held.reset();
        platform_.files.RemoveFile(partial);
        throw InstallerError(
            "Nie można zapisać pobranego instalatora serwera Firebird w folderze " + ParentFolder(target) + ".\r" +
            e.what());
    }
    if (!SameDigest(digest, InstallerSha256)) {
        held.reset();
        platform_.files.RemoveFile(partial);
        throw InstallerError(
            "Pobrany plik nie jest instalatorem serwera Firebird: jego suma kontrolna SHA-256 jest inna "
            "niż oczekiwana.\rPlik został usunięty i nie zostanie uruchomiony.");
    }
    try {
        held->RenameTo(target);
    } catch (...) {
        held.reset();
        platform_.files.RemoveFile(partial);
        throw;
    }
    return held;
}
