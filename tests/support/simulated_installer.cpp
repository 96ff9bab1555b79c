// The parts of the simulated Windows that the installer's acquisition uses:
// drives and folder listings, the HTTP client, hashing, the proxy
// values of the registry and the message pump.
#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "platform/errors.h"
#include "tests/support/sha256.h"
#include "tests/support/simulated_windows.h"

namespace {
std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

void SimulatedWindows::AddFileInFolders(const std::string& path, std::vector<std::uint8_t> bytes) {
    const std::string folded = Fold(path);
    for (std::string dir = ParentOf(folded); dir.size() > 2; dir = ParentOf(dir)) directories_.insert(dir);
    files_[folded] = std::move(bytes);
}

void SimulatedWindows::SetProgressUnknown() {
    calls.push_back("SetWaitingProgressUnknown");
    waitingUnknownProgress = true;
}

std::optional<std::vector<std::uint8_t>> SimulatedWindows::ReadRawValue(RootKey root, const std::string& key,
                                                                        const std::string& valueName,
                                                                        std::size_t bufferSize) {
    calls.push_back("ReadRawValue " + key + " " + valueName);
    auto k = registry_.find({root, Fold(key)});
    if (k == registry_.end()) return std::nullopt;
    auto v = k->second.find(Fold(valueName));
    if (v == k->second.end()) return std::nullopt;
    std::vector<std::uint8_t> data = v->second.bytes;
    if (v->second.isString) {
        data.assign(v->second.text.begin(), v->second.text.end());
        data.push_back(0);
    }
    if (data.size() > bufferSize) return std::nullopt;
    return data;
}

void SimulatedWindows::Get(const HttpGetRequest& request, HttpBodySink& sink) {
    calls.push_back("HttpGet " + request.url);
    httpRequests.push_back(request);
    const HttpAnswer& a = httpAnswer;
    if (a.unreachable) throw PlatformError("Nie można nawiązać połączenia z serwerem", 12029);
    if (a.status < 200 || a.status > 299) throw PlatformError(a.statusLine);
    if (a.fillerBytes) {
        sink.WorkBegin(a.announced.value_or(0));
        const std::vector<std::uint8_t> filler(a.pieceSize, 0x5a);
        for (std::int64_t done = 0; done < *a.fillerBytes;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(a.pieceSize, *a.fillerBytes - done));
            done += static_cast<std::int64_t>(n);
            sink.Work(filler.data(), n, done);
        }
        return;
    }
    const std::int64_t length = static_cast<std::int64_t>(a.body.size());
    sink.WorkBegin(a.announced.value_or(length));
    const std::size_t end = std::min({a.body.size(), a.cutAfter.value_or(a.body.size()),
                                      a.stallAfter.value_or(a.body.size())});
    std::size_t done = 0;
    while (done < end) {
        const std::size_t n = std::min(a.pieceSize, end - done);
        done += n;
        sink.Work(a.body.data() + done - n, n, static_cast<std::int64_t>(done));
        if (done < end)
            for (int i = 0; i < a.waitsBetweenPieces; ++i) sink.Waiting();
    }
    if (a.stallAfter && *a.stallAfter < a.body.size()) {
        // The client's quarter-second waits until its bound passes.
        if (request.stallTimeoutMs == 0) throw std::logic_error("a stalled transfer without a bound never ends");
        for (unsigned waited = 0; waited < request.stallTimeoutMs; waited += HttpWaitTickMs) sink.Waiting();
        throw HttpStalled("Przez " + std::to_string(request.stallTimeoutMs / 1000) + " s nie nadeszły żadne dane.");
    }
    if (a.cutAfter && *a.cutAfter < a.body.size())
        throw PlatformError("Połączenie z serwerem zostało przerwane", 12030);
}

unsigned SimulatedWindows::DriveType(const std::string& root) {
    auto it = driveTypes.find(static_cast<char>(std::toupper(static_cast<unsigned char>(root[0]))));
    return it == driveTypes.end() ? 1 : it->second;
}

std::optional<std::string> SimulatedWindows::FindFirstName(const std::string& pattern) {
    calls.push_back("FindFirst " + pattern);
    const std::string p = Fold(pattern);
    if (!files_.count(p) && !directories_.count(p)) return std::nullopt;
    return pattern.substr(pattern.find_last_of('\\') + 1);
}

void SimulatedWindows::VisitEntries(const std::string& wildcard,
                                    const std::function<bool(const FolderEntry&)>& visit) {
    calls.push_back("List " + wildcard);
    const std::string dir = ParentOf(Fold(wildcard));  // "d:" for the root
    std::vector<FolderEntry> entries;
    if (dir.size() > 2) entries = {{".", true}, {"..", true}};
    // Folder names sorted, as the file system of a disc lists them.
    std::map<std::string, bool> children;
    for (const auto& [path, bytes] : files_)
        if (ParentOf(path) == dir) children[path.substr(dir.size() + 1)] = false;
    for (const auto& path : directories_)
        if (ParentOf(path) == dir) children[path.substr(dir.size() + 1)] = true;
    for (const auto& [name, isDir] : children)
        if (!hiddenEntries.count(Fold(dir + "\\" + name))) entries.push_back({name, isDir});
    for (const auto& e : entries)
        if (!visit(e)) return;
}

void SimulatedWindows::ListEntries(const std::string& wildcard,
                                   const std::function<bool(const FolderEntry&)>& visit) {
    calls.push_back("ListEntries " + wildcard);
    const std::string dir = ParentOf(Fold(wildcard));
    if (!directories_.count(dir) && dir.size() > 2)
        throw PlatformError("Nie można odnaleźć ścieżki.", 3);
    std::vector<FolderEntry> entries;
    for (const auto& [path, bytes] : files_)
        if (ParentOf(path) == dir && !hiddenEntries.count(path)) {
            FolderEntry e{path.substr(dir.size() + 1), false, bytes.size(), std::nullopt};
            if (const auto t = fileLastWrite.find(path); t != fileLastWrite.end()) e.lastWriteUtc = t->second;
            entries.push_back(std::move(e));
        }
    for (const auto& path : directories_)
        if (ParentOf(path) == dir && !hiddenEntries.count(path)) entries.push_back({path.substr(dir.size() + 1), true});
    std::size_t given = 0;
    for (const auto& e : entries) {
        if (listingError && given == listingErrorAfter)
            throw PlatformError(*listingError == 5 ? "Odmowa dostępu." : "Nazwa sieciowa jest już niedostępna.", *listingError);
        if (!visit(e)) return;
        ++given;
    }
    if (listingError && given == listingErrorAfter)
        throw PlatformError(*listingError == 5 ? "Odmowa dostępu." : "Nazwa sieciowa jest już niedostępna.", *listingError);
}

std::string SimulatedWindows::FileSha256(const std::string& path) {
    calls.push_back("Sha256 " + path);
    auto bytes = FileContents(path);
    if (!bytes || unreadableFiles.count(Fold(path)))
        throw PlatformError("Nie można otworzyć pliku \"" + path + "\".", 5);
    return Sha256Hex(*bytes);
}

// A file held by the program: nobody else can write, remove or rename it
// until it is released.
class SimulatedHeldFile final : public HeldFile {
public:
    SimulatedHeldFile(SimulatedWindows& windows, std::string path) : w_(windows), path_(std::move(path)) {
        w_.heldFiles_.insert(SimulatedWindows::Fold(path_));
    }
    ~SimulatedHeldFile() override { Release(); }
    std::string Sha256() override {
        w_.calls.push_back("HeldSha256 " + path_);
        auto bytes = w_.FileContents(path_);
        if (!bytes) throw PlatformError("Błąd odczytu pliku \"" + path_ + "\".", 5);
        return Sha256Hex(*bytes);
    }
    void RenameTo(const std::string& path) override {
        w_.calls.push_back("HeldRename " + path_ + " " + path);
        // A read-only file of the new name is not replaced either.
        if (w_.lockedFiles_.count(SimulatedWindows::Fold(path)) || w_.heldFiles_.count(SimulatedWindows::Fold(path)) ||
            w_.readOnlyFiles_.count(SimulatedWindows::Fold(path)))
            throw PlatformError("Nie można zmienić nazwy pliku \"" + path_ +
                                    "\". Proces nie może uzyskać dostępu do pliku, ponieważ jest on używany przez "
                                    "inny proces.",
                                32);
        Release();
        w_.linkFiles.erase(SimulatedWindows::Fold(path));
        w_.MoveFileState(path_, path);
        path_ = path;
        w_.heldFiles_.insert(SimulatedWindows::Fold(path_));
    }
    std::unique_ptr<RunningProgram> Start(const std::string& parameters) override;

private:
    void Release() {
        auto it = w_.heldFiles_.find(SimulatedWindows::Fold(path_));
        if (it != w_.heldFiles_.end()) w_.heldFiles_.erase(it);
    }
    SimulatedWindows& w_;
    std::string path_;
};

// The started program: waiting for it is the session's wait.
class SimulatedRunningProgram final : public RunningProgram {
public:
    SimulatedRunningProgram(SimulatedWindows& w, std::string file, std::string parameters)
        : w_(w), file_(std::move(file)), parameters_(std::move(parameters)) {}
    ProgramExit Wait(std::uint32_t timeoutMs) override {
        const ProgramExit exit = w_.session.WaitFor(file_, parameters_, timeoutMs);
        if (exit.finished) w_.EndProgram(file_);
        else w_.clockMilliseconds += timeoutMs;  // waited to its bound
        return exit;
    }
    void EndTree() override {
        w_.calls.push_back("EndTree " + file_);
        w_.EndProgram(file_);
    }

private:
    SimulatedWindows& w_;
    std::string file_, parameters_;
};

std::unique_ptr<RunningProgram> SimulatedHeldFile::Start(const std::string& parameters) {
    if (w_.beforeHeldStart) w_.beforeHeldStart();
    w_.calls.push_back("HeldStart " + path_ + " " + parameters);
    if (w_.session.programStartError) throw PlatformError(*w_.session.programStartError);
    w_.startedPrograms.push_back({path_, parameters, ParentOf(path_)});
    w_.heldFiles_.insert(SimulatedWindows::Fold(path_));
    w_.runningHolds_.push_back(path_);
    return std::make_unique<SimulatedRunningProgram>(w_, path_, parameters);
}

void SimulatedWindows::EndProgram(const std::string& program) {
    const std::string path = program;  // it may be the entry removed below
    const auto running = std::find(runningHolds_.begin(), runningHolds_.end(), path);
    if (running == runningHolds_.end()) return;
    runningHolds_.erase(running);
    const auto held = heldFiles_.find(Fold(path));
    if (held != heldFiles_.end()) heldFiles_.erase(held);
}

void SimulatedWindows::EndStartedPrograms() {
    while (!runningHolds_.empty()) EndProgram(runningHolds_.front());
}

std::optional<std::string> SimulatedWindows::MachineProxy() {
    calls.push_back("MachineProxy");
    return machineProxy;
}

UserProxyConfig SimulatedWindows::UserProxy() {
    calls.push_back("UserProxy");
    if (userProxyError) throw PlatformError(*userProxyError);
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    const auto text = [&](const char* name) -> std::optional<std::string> {
        auto k = registry_.find({RootKey::CurrentUser, Fold(key)});
        if (k == registry_.end()) return std::nullopt;
        auto v = k->second.find(Fold(name));
        if (v == k->second.end()) return std::nullopt;
        if (v->second.isString) return v->second.text;
        return std::string(v->second.bytes.begin(), v->second.bytes.end());
    };
    UserProxyConfig config;
    config.autoDetect = proxyAutoDetect;
    config.autoConfigUrl = text("AutoConfigURL").value_or("");
    config.bypass = text("ProxyOverride").value_or("");
    const std::optional<std::string> enable = text("ProxyEnable");
    if (enable && std::any_of(enable->begin(), enable->end(), [](char c) { return c != 0; }))
        config.proxy = text("ProxyServer").value_or("");
    return config;
}

AutomaticProxy SimulatedWindows::ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) {
    calls.push_back("ProxyForUrl " + url + " " + (detect ? std::string("detect") : scriptUrl));
    const auto answer = automaticProxies.find(detect ? std::string("detect") : scriptUrl);
    if (answer != automaticProxies.end()) return answer->second;
    if (detect) return AutomaticProxy{};
    throw PlatformError("Nie można pobrać skryptu automatycznej konfiguracji serwera proxy.", 12167);
}

std::unique_ptr<HeldFile> SimulatedWindows::Hold(const std::string& path) {
    calls.push_back("Hold " + path);
    const std::string p = Fold(path);
    if (linkFiles.count(p)) throw PlatformError("Plik \"" + path + "\" jest dowiązaniem.", 4390);
    if (!files_.count(p) || unreadableFiles.count(p))
        throw PlatformError("Nie można otworzyć pliku \"" + path + "\".", 5);
    if (lockedFiles_.count(p) || heldFiles_.count(p))
        throw PlatformError("Nie można otworzyć pliku \"" + path + "\". Plik jest używany przez inny proces.", 32);
    return std::make_unique<SimulatedHeldFile>(*this, path);
}

void SimulatedWindows::CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string p = Fold(path);
    if (files_.count(p) || linkFiles.count(p)) {
        calls.push_back("CreateNewFile " + path);
        throw PlatformError("Nie można utworzyć pliku \"" + path + "\". Plik już istnieje.", 80);
    }
    WriteWholeFile(path, bytes);
    calls.back() = "CreateNewFile " + path;
}

void SimulatedWindows::AllowCancel() {
    calls.push_back("AllowCancel");
    waitingCancellable = waitingShown;
}

bool SimulatedWindows::CancelRequested() { return waitingShown && waitingCancellable && waitingCancelPressed; }

void SimulatedWindows::ProcessMessages() {
    ++processedMessages;
    if (whileMessagesProcessed) whileMessagesProcessed();
}

void SimulatedWindows::RemoveLeftoverFile(const std::string& path) {
    calls.push_back("RemoveLeftoverFile " + path);
    const std::string p = Fold(path);
    if (lockedFiles_.count(p) || heldFiles_.count(p))
        throw PlatformError("Nie można usunąć pliku \"" + path +
                                "\". Proces nie może uzyskać dostępu do pliku, ponieważ jest on używany przez inny proces.",
                            32);
    linkFiles.erase(p);
    readOnlyFiles_.erase(p);
    apparentSizes_.erase(p);
    files_.erase(p);
}

std::string SimulatedWindows::CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) {
    calls.push_back("CopyToNewFile " + from + " " + to);
    const std::string f = Fold(from), t = Fold(to);
    if (linkFiles.count(f))
        throw PlatformError("To nie jest zwykły plik \"" + from + "\". System nie może uzyskać dostępu do pliku.", 1920);
    const auto source = files_.find(f);
    if (source == files_.end())
        throw PlatformError("Nie można otworzyć pliku \"" + from + "\". Nie można odnaleźć określonego pliku.", 2);
    if (unreadableFiles.count(f) || lockedFiles_.count(f))
        throw PlatformError("Nie można otworzyć pliku \"" + from + "\". Odmowa dostępu.", 5);
    const auto apparent = apparentSizes_.find(f);
    const std::uint64_t size = apparent != apparentSizes_.end() ? apparent->second : source->second.size();
    if (size > maxBytes)
        throw FileTooLarge("Plik \"" + from + "\" jest większy niż " + std::to_string(maxBytes / (1024 * 1024)) +
                           " MB: nie został skopiowany.");
    if (files_.count(t) || linkFiles.count(t))
        throw PlatformError("Nie można utworzyć pliku \"" + to + "\". Plik już istnieje.", 80);
    if (!directories_.count(ParentOf(t)))
        throw PlatformError("Nie można utworzyć pliku \"" + to + "\". System nie może odnaleźć określonej ścieżki.", 3);
    if (refusedCopyTargets.count(t) || failingWrites.count(t))
        throw PlatformError("Błąd zapisu pliku \"" + to + "\". Za mało miejsca na dysku.", 112);
    files_[t] = source->second;
    if (versions_.count(f))
        versions_[t] = versions_[f];
    else
        versions_.erase(t);
    return Sha256Hex(source->second);
}
