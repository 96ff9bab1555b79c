#include "tests/support/fault_sweep.h"

#include <exception>

#include "platform/errors.h"

class FaultyPlatform final : public Registry,
                            public ServiceManager,
                            public VersionInfoReader,
                            public LibraryLoader,
                            public TopLevelWindows,
                            public SystemInfo,
                            public FileSystem,
                            public MessageBoxes,
                            public Firewall,
                            public ProgramResources,
                            public WaitingWindow,
                            public Processes,
                            public HttpClient,
                            public Drives,
                            public Hashing,
                            public MessagePump,
                            public TcpListeners {
public:
    FaultyPlatform(SimulatedWindows& inner, std::size_t failAt, FaultMode mode)
        : inner_(inner), failAt_(failAt), mode_(mode) {}

    Platform platform() {
        // The scan's network and the run's own facts (the action log, the
        // clock) are no part of the flows swept here: passed through.
        return Platform::Of(*this, inner_.network, inner_.session);
    }
    std::size_t calls() const { return calls_; }
    const std::string& failedCall() const { return failedCall_; }

    std::optional<std::string> ReadString(RootKey root, const std::string& key, const std::string& valueName) override {
        switch (Fault("ReadString")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("ReadString");
        }
        return inner_.ReadString(root, key, valueName);
    }
    bool KeyExists(RootKey root, const std::string& key) override {
        switch (Fault("KeyExists")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("KeyExists");
        }
        return inner_.KeyExists(root, key);
    }
    void WriteString(RootKey root, const std::string& key, const std::string& valueName, const std::string& value) override {
        if (Fault("WriteString") != Outcome::Pass) throw Injected("WriteString");
        inner_.WriteString(root, key, valueName, value);
    }
    std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) override {
        switch (Fault("QueryStatus")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("QueryStatus");
        }
        return inner_.QueryStatus(serviceName);
    }
    void OpenWithAllAccess() override {
        if (Fault("OpenWithAllAccess") != Outcome::Pass) throw Injected("OpenWithAllAccess");
        inner_.OpenWithAllAccess();
    }
    void Create(const ServiceDefinition& definition) override {
        if (Fault("Create") != Outcome::Pass) throw Injected("Create");
        inner_.Create(definition);
    }
    bool Delete(const std::string& serviceName) override {
        switch (Fault("Delete")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("Delete");
        }
        return inner_.Delete(serviceName);
    }
    void Start(const std::string& serviceName) override {
        if (Fault("Start") != Outcome::Pass) throw Injected("Start");
        inner_.Start(serviceName);
    }
    bool IsRegistered(const std::string& serviceName) override {
        if (Fault("IsRegistered") != Outcome::Pass) throw Injected("IsRegistered");
        return inner_.IsRegistered(serviceName);
    }
    bool IsMarkedForDeletion(const std::string& serviceName) override {
        if (Fault("IsMarkedForDeletion") != Outcome::Pass) throw Injected("IsMarkedForDeletion");
        return inner_.IsMarkedForDeletion(serviceName);
    }
    bool RequestStop(const std::string& serviceName) override {
        switch (Fault("RequestStop")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("RequestStop");
        }
        return inner_.RequestStop(serviceName);
    }
    std::optional<FileStamp> Stamp(const std::string& fileName) override {
        switch (Fault("Stamp")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("Stamp");
        }
        return inner_.Stamp(fileName);
    }
    std::unique_ptr<VersionResource> Read(const std::string& fileName) override {
        switch (Fault("Read")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return nullptr;
        case Outcome::Raise: throw Injected("Read");
        }
        return inner_.Read(fileName);
    }
    LibraryLoadOutcome TryLoadFromSystemFolder(const std::string& name) override {
        switch (Fault("TryLoadFromSystemFolder")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return LibraryLoadOutcome::Failed;
        case Outcome::Raise: throw Injected("TryLoadFromSystemFolder");
        }
        return inner_.TryLoadFromSystemFolder(name);
    }
    std::optional<std::string> FoundFirstOutsideSystemFolder(const std::string& name) override {
        switch (Fault("FoundFirstOutsideSystemFolder")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("FoundFirstOutsideSystemFolder");
        }
        return inner_.FoundFirstOutsideSystemFolder(name);
    }
    bool Exists(const std::string& className, const std::string& title) override {
        switch (Fault("Exists")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("Exists");
        }
        return inner_.Exists(className, title);
    }
    void PostClose(const std::string& className, const std::string& title) override {
        switch (Fault("PostClose")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return;
        case Outcome::Raise: throw Injected("PostClose");
        }
        inner_.PostClose(className, title);
    }
    Wow64Answer IsWow64Process() override {
        switch (Fault("IsWow64Process")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return Wow64Answer::CallFailed;
        case Outcome::Raise: throw Injected("IsWow64Process");
        }
        return inner_.IsWow64Process();
    }
    OsVersion Version() override {
        switch (Fault("Version")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return OsVersion{};
        case Outcome::Raise: throw Injected("Version");
        }
        return inner_.Version();
    }
    std::uint32_t ProcessorCount() override {
        switch (Fault("ProcessorCount")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return 0u;
        case Outcome::Raise: throw Injected("ProcessorCount");
        }
        return inner_.ProcessorCount();
    }
    std::string TempPath() override {
        switch (Fault("TempPath")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::string();
        case Outcome::Raise: throw Injected("TempPath");
        }
        return inner_.TempPath();
    }
    std::string SystemDirectory() override {
        switch (Fault("SystemDirectory")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::string();
        case Outcome::Raise: throw Injected("SystemDirectory");
        }
        return inner_.SystemDirectory();
    }
    std::vector<std::string> LocalHostAddresses() override {
        switch (Fault("LocalHostAddresses")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::vector<std::string>();
        case Outcome::Raise: throw Injected("LocalHostAddresses");
        }
        return inner_.LocalHostAddresses();
    }
    void Pause(unsigned milliseconds) override {
        switch (Fault("Pause")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return;
        case Outcome::Raise: throw Injected("Pause");
        }
        inner_.Pause(milliseconds);
    }
    // The clock never fails: it is passed through.
    std::uint64_t MonotonicMilliseconds() override { return inner_.MonotonicMilliseconds(); }
    bool FileExists(const std::string& path) override {
        switch (Fault("FileExists")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("FileExists");
        }
        return inner_.FileExists(path);
    }
    bool DirectoryExists(const std::string& path) override {
        switch (Fault("DirectoryExists")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("DirectoryExists");
        }
        return inner_.DirectoryExists(path);
    }
    bool OpenExclusiveFails(const std::string& path) override {
        switch (Fault("OpenExclusiveFails")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return true;
        case Outcome::Raise: throw Injected("OpenExclusiveFails");
        }
        return inner_.OpenExclusiveFails(path);
    }
    FileWriters Writers(const std::string& path) override {
        if (Fault("Writers") != Outcome::Pass) throw Injected("Writers");
        return inner_.Writers(path);
    }
    bool CopyFileOver(const std::string& from, const std::string& to) override {
        switch (Fault("CopyFileOver")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("CopyFileOver");
        }
        return inner_.CopyFileOver(from, to);
    }
    bool RenameFile(const std::string& from, const std::string& to) override {
        switch (Fault("RenameFile")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("RenameFile");
        }
        return inner_.RenameFile(from, to);
    }
    void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override {
        if (Fault("WriteWholeFile") != Outcome::Pass) throw Injected("WriteWholeFile");
        inner_.WriteWholeFile(path, bytes);
    }
    void CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override {
        if (Fault("CreateNewFile") != Outcome::Pass) throw Injected("CreateNewFile");
        inner_.CreateNewFile(path, bytes);
    }
    void RenameOver(const std::string& from, const std::string& to) override {
        if (Fault("RenameOver") != Outcome::Pass) throw Injected("RenameOver");
        inner_.RenameOver(from, to);
    }
    void RemoveFile(const std::string& path) override {
        switch (Fault("RemoveFile")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return;
        case Outcome::Raise: throw Injected("RemoveFile");
        }
        inner_.RemoveFile(path);
    }
    void RemoveLeftoverFile(const std::string& path) override {
        if (Fault("RemoveLeftoverFile") != Outcome::Pass) throw Injected("RemoveLeftoverFile");
        inner_.RemoveLeftoverFile(path);
    }
    std::string CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) override {
        if (Fault("CopyToNewFile") != Outcome::Pass) throw Injected("CopyToNewFile");
        return inner_.CopyToNewFile(from, to, maxBytes);
    }
    FileStart ReadFileStart(const std::string& path, std::size_t maxBytes) override {
        if (Fault("ReadFileStart") != Outcome::Pass) throw Injected("ReadFileStart");
        return inner_.ReadFileStart(path, maxBytes);
    }
    // Failing, the path comes back as written.
    std::string FullLongPath(const std::string& path) override {
        switch (Fault("FullLongPath")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return path;
        case Outcome::Raise: throw Injected("FullLongPath");
        }
        return inner_.FullLongPath(path);
    }
    bool RenameDirectory(const std::string& from, const std::string& to) override {
        switch (Fault("RenameDirectory")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("RenameDirectory");
        }
        return inner_.RenameDirectory(from, to);
    }
    int Show(const std::string& text, const std::string& caption, unsigned flags) override {
        switch (Fault("Show")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return 0;
        case Outcome::Raise: throw Injected("Show");
        }
        return inner_.Show(text, caption, flags);
    }
    std::int16_t FirewallEnabledFlag() override {
        if (Fault("FirewallEnabledFlag") != Outcome::Pass) throw Injected("FirewallEnabledFlag");
        return inner_.FirewallEnabledFlag();
    }
    void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) override {
        if (Fault("VisitGloballyOpenPorts") != Outcome::Pass) throw Injected("VisitGloballyOpenPorts");
        inner_.VisitGloballyOpenPorts(visit);
    }
    void AddGloballyOpenPort(const NewFirewallPort& entry) override {
        if (Fault("AddGloballyOpenPort") != Outcome::Pass) throw Injected("AddGloballyOpenPort");
        inner_.AddGloballyOpenPort(entry);
    }
    std::vector<std::uint8_t> RawData(const std::string& name) override {
        if (Fault("RawData") != Outcome::Pass) throw Injected("RawData");
        return inner_.RawData(name);
    }
    bool Launch(const std::string& commandLine) override {
        switch (Fault("Launch")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return false;
        case Outcome::Raise: throw Injected("Launch");
        }
        return inner_.Launch(commandLine);
    }
    void Show(const std::string& text, bool showProgress) override { inner_.Show(text, showProgress); }
    void SetProgress(int position) override { inner_.SetProgress(position); }
    void SetProgressUnknown() override { inner_.SetProgressUnknown(); }
    void Hide() override { inner_.Hide(); }
    void AllowCancel() override { inner_.AllowCancel(); }
    bool CancelRequested() override { return inner_.CancelRequested(); }

    // The installer's calls. Every piece of an HTTP body counts as a call of
    // its own, so a transfer can break at any point of the body.
    std::optional<std::vector<std::uint8_t>> ReadRawValue(RootKey root, const std::string& key,
                                                          const std::string& valueName,
                                                          std::size_t bufferSize) override {
        switch (Fault("ReadRawValue")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("ReadRawValue");
        }
        return inner_.ReadRawValue(root, key, valueName, bufferSize);
    }
    void Get(const HttpGetRequest& request, HttpBodySink& sink) override {
        if (Fault("HttpGet") != Outcome::Pass) throw Injected("HttpGet");
        struct Pieces final : HttpBodySink {
            Pieces(FaultyPlatform& p, HttpBodySink& s) : platform(p), sink(s) {}
            void WorkBegin(std::int64_t announced) override { sink.WorkBegin(announced); }
            void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) override {
                if (platform.Fault("HttpPiece") != Outcome::Pass) throw platform.Injected("HttpPiece");
                sink.Work(piece, size, count);
            }
            void Waiting() override { sink.Waiting(); }
            FaultyPlatform& platform;
            HttpBodySink& sink;
        } pieces(*this, sink);
        inner_.Get(request, pieces);
    }
    unsigned DriveType(const std::string& root) override {
        switch (Fault("DriveType")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return 0u;
        case Outcome::Raise: throw Injected("DriveType");
        }
        return inner_.DriveType(root);
    }
    std::optional<std::string> FindFirstName(const std::string& pattern) override {
        switch (Fault("FindFirstName")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("FindFirstName");
        }
        return inner_.FindFirstName(pattern);
    }
    void VisitEntries(const std::string& wildcard, const std::function<bool(const FolderEntry&)>& visit) override {
        switch (Fault("VisitEntries")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return;
        case Outcome::Raise: throw Injected("VisitEntries");
        }
        inner_.VisitEntries(wildcard, visit);
    }
    void ListEntries(const std::string& wildcard, const std::function<bool(const FolderEntry&)>& visit) override {
        switch (Fault("ListEntries")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return;
        case Outcome::Raise: throw Injected("ListEntries");
        }
        inner_.ListEntries(wildcard, visit);
    }
    // Failing, the hash comes out wrong: a file changed under the reader.
    std::string FileSha256(const std::string& path) override {
        switch (Fault("FileSha256")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::string(64, '0');
        case Outcome::Raise: throw Injected("FileSha256");
        }
        return inner_.FileSha256(path);
    }
    // The held file's calls count too; a failed hash comes out wrong, a failed
    // start starts nothing.
    std::unique_ptr<HeldFile> Hold(const std::string& path) override {
        if (Fault("Hold") != Outcome::Pass) throw Injected("Hold");
        struct Held final : HeldFile {
            Held(FaultyPlatform& p, std::unique_ptr<HeldFile> f) : platform(p), file(std::move(f)) {}
            std::string Sha256() override {
                switch (platform.Fault("HeldSha256")) {
                case Outcome::Pass: break;
                case Outcome::Fail: return std::string(64, '0');
                case Outcome::Raise: throw platform.Injected("HeldSha256");
                }
                return file->Sha256();
            }
            void RenameTo(const std::string& to) override {
                if (platform.Fault("HeldRename") != Outcome::Pass) throw platform.Injected("HeldRename");
                file->RenameTo(to);
            }
            // Failing, the start raises: there is no process to give back.
            std::unique_ptr<RunningProgram> Start(const std::string& parameters) override {
                if (platform.Fault("HeldStart") != Outcome::Pass) throw platform.Injected("HeldStart");
                return file->Start(parameters);
            }
            FaultyPlatform& platform;
            std::unique_ptr<HeldFile> file;
        };
        return std::make_unique<Held>(*this, inner_.Hold(path));
    }
    std::optional<std::string> MachineProxy() override {
        switch (Fault("MachineProxy")) {
        case Outcome::Pass: break;
        case Outcome::Fail: return std::nullopt;
        case Outcome::Raise: throw Injected("MachineProxy");
        }
        return inner_.MachineProxy();
    }
    UserProxyConfig UserProxy() override {
        if (Fault("UserProxy") != Outcome::Pass) throw Injected("UserProxy");
        return inner_.UserProxy();
    }
    AutomaticProxy ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) override {
        if (Fault("ProxyForUrl") != Outcome::Pass) throw Injected("ProxyForUrl");
        return inner_.ProxyForUrl(url, detect, scriptUrl);
    }
    void ProcessMessages() override {
        if (Fault("ProcessMessages") == Outcome::Raise) throw Injected("ProcessMessages");
        inner_.ProcessMessages();
    }

    // The table either comes or raises; failing means raising.
    std::vector<TcpListener> ListeningOn(std::uint16_t port) override {
        if (Fault("ListeningOn") != Outcome::Pass) throw Injected("ListeningOn");
        return inner_.ListeningOn(port);
    }

private:
    enum class Outcome { Pass, Fail, Raise };
    Outcome Fault(const char* name) {
        if (++calls_ != failAt_) return Outcome::Pass;
        failedCall_ = name;
        return mode_ == FaultMode::RaiseError ? Outcome::Raise : Outcome::Fail;
    }
    PlatformError Injected(const char* name) const {
        return PlatformError(std::string("Injected failure of ") + name + " (call " + std::to_string(calls_) + ")",
                             1359);
    }

    SimulatedWindows& inner_;
    std::size_t failAt_;
    FaultMode mode_;
    std::size_t calls_ = 0;
    std::string failedCall_;
};

std::string FaultRun::Describe() const {
    return "call " + std::to_string(failAt) + " (" + failedCall + ") " +
           (mode == FaultMode::RaiseError ? "raising" : "failing") +
           (escapedError ? ", escaped: " + *escapedError : std::string());
}

FaultRun RunWithFault(SimulatedWindows& windows, std::size_t failAt, FaultMode mode,
                      const std::function<void(Platform&)>& flow, std::size_t* callCount) {
    FaultyPlatform faulty(windows, failAt, mode);
    Platform platform = faulty.platform();
    FaultRun run{failAt, mode, "", std::nullopt};
    try {
        flow(platform);
    } catch (const std::exception& e) {
        run.escapedError = e.what();
    }
    run.failedCall = faulty.failedCall();
    if (callCount) *callCount = faulty.calls();
    return run;
}

std::size_t SweepFaults(const std::function<void(SimulatedWindows&)>& prepare,
                        const std::function<void(Platform&)>& flow,
                        const std::function<void(SimulatedWindows&, const FaultRun&)>& check) {
    std::size_t total = 0;
    {
        SimulatedWindows clean;
        prepare(clean);
        const FaultRun run = RunWithFault(clean, 0, FaultMode::ReturnFailure, flow, &total);
        check(clean, run);
    }
    for (std::size_t n = 1; n <= total; ++n) {
        for (FaultMode mode : {FaultMode::ReturnFailure, FaultMode::RaiseError}) {
            SimulatedWindows windows;
            prepare(windows);
            check(windows, RunWithFault(windows, n, mode, flow));
        }
    }
    return total;
}
