#pragma once
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/simulated_network.h"
#include "tests/support/simulated_session.h"

// A Windows in memory: every question the program asks is answered from the
// state below, and every call is recorded in `calls` for tests of order.
class SimulatedWindows final : public Registry,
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
    SimulatedWindows() {
        session.folderCreated = [this](const std::string& path) { AddDirectory(path); };
    }
    SimulatedWindows(const SimulatedWindows&) = delete;
    SimulatedWindows& operator=(const SimulatedWindows&) = delete;
    Platform platform() {
        return Platform::Of(*this, network, session);
    }

    // --- registry
    struct RegistryValue {
        bool isString = true;
        std::string text;
        std::vector<std::uint8_t> bytes;  // the data of a value that is not a string
    };
    void SetRegistryString(RootKey root, const std::string& key, const std::string& name,
                           const std::string& value);
    void SetRegistryDword(RootKey root, const std::string& key, const std::string& name);
    void SetRegistryDword(RootKey root, const std::string& key, const std::string& name,
                          std::uint32_t value);
    void CreateRegistryKey(RootKey root, const std::string& key);

    // --- services and windows
    std::map<std::string, ServiceStatus> services;
    bool serviceManagerReachable = true;
    // The system's text when opening the manager with every right is refused.
    std::optional<std::string> allAccessRefused;
    std::set<std::pair<std::string, std::string>> topLevelWindows;  // class, title

    // --- files (names compare without regard to case)
    void AddFile(const std::string& path);
    void AddDirectory(const std::string& path);
    // Held open with no sharing by another program: it cannot be opened
    // exclusively, written or deleted.
    void LockFile(const std::string& path);
    struct VersionFixture {
        std::vector<VersionTranslation> translations;
        std::map<std::string, std::string> strings;  // sub-block -> text
    };
    // A version resource for a path or a bare library name.
    void SetVersionResource(const std::string& file, VersionFixture fixture);
    void SetProductVersion(const std::string& file, const std::string& version);
    std::map<std::string, LibraryLoadOutcome> libraryOutcomes;  // missing: Failed
    std::optional<std::vector<std::uint8_t>> FileContents(const std::string& path) const;
    // The files whose paths begin with `prefix` (compared as the system does), as stored.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const;
    // Who may change a file or folder, by its path; missing: the
    // administrators (its owner) and SYSTEM. The program runs as
    // programAccount.
    std::map<std::string, std::vector<AccountName>> fileWriters;
    std::string programAccount = "S-1-5-21-1-2-3-500";
    // Files and folders whose security cannot be read, with the system's text.
    std::map<std::string, std::string> unreadableSecurity;
    // Copies into these targets are refused.
    std::set<std::string> refusedCopyTargets;
    // The read-only attribute: a copy through the system's copy keeps it, a
    // plain removal is refused.
    void SetReadOnly(const std::string& path);
    bool ReadOnly(const std::string& path) const;
    // The size a file reports, beyond the bytes stored for it (a sparse file
    // of hundreds of megabytes, with nothing to store).
    void SetApparentSize(const std::string& path, std::uint64_t size);
    // Writes to these files fail after half of the bytes are written.
    std::set<std::string> failingWrites;
    // Writes to files whose (folded) path starts with one of these fail alike.
    std::set<std::string> failingWritesStarting;

    // --- firewall (the current profile)
    struct OpenPort {
        std::int32_t protocol = 6;
        std::int32_t port = 3050;
    };
    std::int16_t firewallEnabledFlag = 0;
    std::vector<OpenPort> openPorts;
    std::vector<NewFirewallPort> addedPorts;
    // Every firewall call raises this text (component missing, access refused).
    std::optional<std::string> firewallError;
    // Only the open-port list fails with this text (Wine's firewall objects).
    std::optional<std::string> openPortsError;

    // --- the program's own raw-data resources (names without regard to case)
    void SetRawResource(const std::string& name, std::vector<std::uint8_t> bytes);

    // --- system facts
    Wow64Answer wow64 = Wow64Answer::No;
    OsVersion osVersion{2, 6, 1, 7601};
    std::uint32_t processors = 1;
    std::string tempPath = "C:\\Users\\admin\\AppData\\Local\\Temp\\";
    std::string systemDirectory = "C:\\Windows\\system32";
    std::vector<std::string> localAddresses;
    unsigned pausedMilliseconds = 0;
    // Runs after every pause: what changes while the program waits.
    std::function<void()> whilePaused;
    // The monotonic clock: it moves with every pause and with every call
    // named here (the first word of its entry in `calls`), by that many
    // milliseconds each time: a slow service manager, say.
    std::uint64_t clockMilliseconds = 0;
    std::map<std::string, unsigned> slowCalls;
    // Where the loader's usual order looks for a library by its bare name,
    // besides the system folder.
    std::string programFolder = "C:\\Users\\admin\\Downloads";
    std::string windowsFolder = "C:\\Windows";
    std::string currentFolder = "C:\\Users\\admin\\Downloads";
    std::vector<std::string> pathFolders;

    // --- message boxes
    struct ShownBox {
        std::string text;
        std::string caption;
        unsigned flags = 0;
        std::optional<Question> question;  // the program's name for it, when it is a named question
    };
    std::vector<ShownBox> shownBoxes;
    // Questions the program answered itself, with no box: the name and the answer.
    std::vector<std::pair<Question, int>> answeredQuestions;
    std::deque<int> boxAnswers;  // answered in turn; IDOK, or IDNO for questions, when empty
    // Runs while a box waits for its answer, as the messages a box's modal loop
    // delivers (a timer tick of the window behind it).
    std::function<void()> whileBoxOpen;

    // --- the progress window
    bool waitingShown = false;
    std::string waitingText;
    bool waitingProgressVisible = false;
    int waitingPosition = 0;
    bool hourglassCursor = false;
    int waitingShowCount = 0;

    // --- service configuration and scripted behaviour
    struct ServiceConfig {
        std::string displayName;
        std::string commandLine;
        std::uint32_t startType = 3;
        std::uint32_t type = 272;
    };
    std::map<std::string, ServiceConfig> serviceConfigs;
    // Statuses a service reports in turn after a start or a stop request, one
    // per status query; the last one stays. Without one the service reaches
    // its target at once.
    std::map<std::string, std::vector<ServiceStatus>> startScripts, stopScripts;
    // Starts refused with this system text (the program cannot run, say).
    std::map<std::string, std::string> refusedStarts;
    // Starting the first also starts the second (a guardian and its server).
    std::map<std::string, std::string> serviceStartsAlso;
    // Stopping the first also stops the second (a guardian stops its server).
    std::map<std::string, std::string> serviceStopsAlso;
    // Called with the service's name after each start request it took: a
    // server that reads its settings when it starts reads them here.
    std::function<void(const std::string&)> afterServiceStart;
    // Marked for deletion while still running: gone once stopped.
    std::set<std::string> servicesMarkedForDeletion;
    // Held open by another program (an open Services console): marked for
    // deletion, such a service stays until the test lets it go.
    std::set<std::string> servicesHeldOpen;
    // Stopping takes this long in paused time: STOP_PENDING with a wait hint
    // of 0 and a check point that does not move, then stopped.
    std::map<std::string, unsigned> stopDelays;
    // Registry keys whose writes are refused with this system text.
    std::map<std::string, std::string> refusedRegistryWrites;
    // Directories that cannot be moved (a file in them is open).
    std::set<std::string> directoriesInUse;
    // Short (8.3) names: the full short path -> the full long path.
    std::map<std::string, std::string> shortNames;

    // --- processes: a program started opens the window of its path, if any
    std::vector<std::string> startedProcesses;
    std::map<std::string, std::pair<std::string, std::string>> windowOfProgram;  // path -> class, title
    bool processCreationRefused = false;
    // --- the installer's world (simulated_installer.cpp)
    // Adds a file and every folder above it up to the drive's root.
    void AddFileInFolders(const std::string& path, std::vector<std::uint8_t> bytes = {});
    std::set<std::string> hiddenEntries;        // hidden or system files and folders
    std::set<std::string> unreadableFiles;      // the hash cannot read them
    std::map<char, unsigned> driveTypes;        // letter -> type; missing: no such drive
    int processedMessages = 0;
    bool waitingUnknownProgress = false;
    struct StartedProgram {
        std::string file;
        std::string parameters;
        std::string folder;  // its current folder; empty: the caller's
    };
    std::vector<StartedProgram> startedPrograms;
    // Links planted under these names (reparse points): a held open refuses
    // them, and a new file cannot be created over them.
    std::set<std::string> linkFiles;
    // --- folder listings and reads as a file server gives them
    // The last write of a file by the server's clock (seconds since 1970,
    // UTC), as its listing shows it; missing: the listing shows none.
    std::map<std::string, std::int64_t> fileLastWrite;
    void SetLastWrite(const std::string& path, std::int64_t utc) { fileLastWrite[Fold(path)] = utc; }
    void SetBusyReads(const std::string& path, int times) { busyReads[Fold(path)] = times; }
    // A strict listing (ListEntries) fails with this system error code,
    // after this many entries (0: at once).
    std::optional<std::uint32_t> listingError;
    std::size_t listingErrorAfter = 0;
    // Reads of these files fail with a sharing violation this many times
    // more (another program holds them for a moment).
    std::map<std::string, int> busyReads;
    // Every read of a file takes this long, really, as on a share; reads may
    // come from several threads at once.
    unsigned fileReadLatencyMs = 0;
    int readsInFlight = 0, mostReadsInFlight = 0;
    // Runs just before a held file is started: another process of the user
    // trying its luck with the file.
    std::function<void()> beforeHeldStart;
    // Runs each time the program processes its pending messages (a click or
    // a key of the user).
    std::function<void()> whileMessagesProcessed;
    // The progress window: it offers a cancel button, and the user pressed it.
    bool waitingCancellable = false;
    bool waitingCancelPressed = false;
    struct HttpAnswer {
        bool unreachable = false;
        int status = 200;
        std::string statusLine = "HTTP/1.1 200 OK";
        std::vector<std::uint8_t> body;
        std::optional<std::int64_t> announced;  // missing: the body's length
        std::size_t pieceSize = 100;
        std::optional<std::size_t> cutAfter;  // the connection breaks after these bytes
        // Waits reported between two pieces (a slow line: one per quarter second).
        int waitsBetweenPieces = 0;
        // After these bytes nothing more arrives: a few waits, then the
        // client's stall error.
        std::optional<std::size_t> stallAfter;
        // Instead of the body: this many bytes of filler, in pieces of pieceSize.
        std::optional<std::int64_t> fillerBytes;
    };
    HttpAnswer httpAnswer;
    // The machine's proxy setting for the system's HTTP client; nothing: a
    // direct connection.
    std::optional<std::string> machineProxy;
    // The user's proxy configuration: the proxy named and the bypass list come
    // from the Internet Settings values of HKCU (ProxyServer with ProxyEnable
    // switched on, ProxyOverride, AutoConfigURL); detection from here.
    bool proxyAutoDetect = false;
    std::optional<std::string> userProxyError;
    // What the automatic configuration answers: "detect" for detection, else
    // a script's address. Detection missing here finds nothing; a script
    // missing here cannot be fetched.
    std::map<std::string, AutomaticProxy> automaticProxies;
    std::vector<HttpGetRequest> httpRequests;

    std::vector<std::string> calls;

    // --- processes listening on TCP ports
    struct SimulatedListener {
        std::uint16_t port = 3050;
        TcpListener process;
    };
    // Missing: as on a workstation, every running server listens on 3050 (a
    // server service's process, or the process of a server's window).
    std::optional<std::vector<SimulatedListener>> tcpListeners;
    // Reading the listener table fails with this system text.
    std::optional<std::string> tcpListenersError;

    // --- the subnet of the network scan
    SimulatedNetwork network;
    // --- the run itself: the action log, the clock, standard output, waits
    SimulatedSession session;

    // Interfaces
    std::optional<std::string> ReadString(RootKey root, const std::string& key,
                                          const std::string& valueName) override;
    std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) override;
    void OpenWithAllAccess() override;
    std::optional<FileStamp> Stamp(const std::string& fileName) override;
    std::unique_ptr<VersionResource> Read(const std::string& fileName) override;
    LibraryLoadOutcome TryLoadFromSystemFolder(const std::string& name) override;
    std::optional<std::string> FoundFirstOutsideSystemFolder(const std::string& name) override;
    std::uint64_t MonotonicMilliseconds() override;
    bool IsMarkedForDeletion(const std::string& serviceName) override;
    bool Exists(const std::string& className, const std::string& title) override;
    Wow64Answer IsWow64Process() override;
    OsVersion Version() override;
    std::uint32_t ProcessorCount() override;
    std::string TempPath() override;
    std::string SystemDirectory() override;
    std::vector<std::string> LocalHostAddresses() override;
    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    bool OpenExclusiveFails(const std::string& path) override;
    FileWriters Writers(const std::string& path) override;
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    int Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) override;
    void Answered(Question question, const std::string&, const std::string&, unsigned, int answer) override {
        answeredQuestions.emplace_back(question, answer);
    }
    bool CopyFileOver(const std::string& from, const std::string& to) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void RenameOver(const std::string& from, const std::string& to) override;
    void RemoveFile(const std::string& path) override;
    void RemoveLeftoverFile(const std::string& path) override;
    std::string CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) override;
    FileStart ReadFileStart(const std::string& path, std::size_t maxBytes) override;
    void Pause(unsigned milliseconds) override;
    std::int16_t FirewallEnabledFlag() override;
    void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) override;
    void AddGloballyOpenPort(const NewFirewallPort& entry) override;
    std::vector<std::uint8_t> RawData(const std::string& name) override;
    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override;
    void Hide() override;
    void Create(const ServiceDefinition& definition) override;
    bool Delete(const std::string& serviceName) override;
    void Start(const std::string& serviceName) override;
    bool IsRegistered(const std::string& serviceName) override;
    std::string FullLongPath(const std::string& path) override;
    bool RequestStop(const std::string& serviceName) override;
    void PostClose(const std::string& className, const std::string& title) override;
    bool KeyExists(RootKey root, const std::string& key) override;
    void WriteString(RootKey root, const std::string& key, const std::string& valueName,
                     const std::string& value) override;
    bool RenameDirectory(const std::string& from, const std::string& to) override;
    bool Launch(const std::string& commandLine) override;
    bool RegistryKeyPresent(RootKey root, const std::string& key) const;
    void SetProgressUnknown() override;
    std::optional<std::vector<std::uint8_t>> ReadRawValue(RootKey root, const std::string& key,
                                                          const std::string& valueName,
                                                          std::size_t bufferSize) override;
    void Get(const HttpGetRequest& request, HttpBodySink& sink) override;
    unsigned DriveType(const std::string& root) override;
    std::optional<std::string> FindFirstName(const std::string& pattern) override;
    void VisitEntries(const std::string& wildcard,
                      const std::function<bool(const FolderEntry&)>& visit) override;
    void ListEntries(const std::string& wildcard,
                     const std::function<bool(const FolderEntry&)>& visit) override;
    std::string FileSha256(const std::string& path) override;
    std::unique_ptr<HeldFile> Hold(const std::string& path) override;
    void CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void AllowCancel() override;
    bool CancelRequested() override;
    void ProcessMessages() override;
    bool Held(const std::string& path) const { return heldFiles_.count(Fold(path)) > 0; }
    std::optional<std::string> MachineProxy() override;
    UserProxyConfig UserProxy() override;
    AutomaticProxy ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) override;
    // Programs started from a held file keep it held until they end: here,
    // when a wait sees them end, or when the test ends them all.
    void EndStartedPrograms();
    std::vector<TcpListener> ListeningOn(std::uint16_t port) override;

private:
    friend class SimulatedHeldFile;
    friend class SimulatedRunningProgram;
    // The clock brought up to date with the calls made since it was last read.
    std::uint64_t Now();
    std::size_t clockCallsSeen_ = 0;
    std::multiset<std::string> heldFiles_;
    std::vector<std::string> runningHolds_;
    void EndProgram(const std::string& path);
    void SetServiceState(const std::string& name, ServiceStatus status);
    void BeginStop(const std::string& name);
    std::map<std::string, std::deque<ServiceStatus>> pendingStatuses_;
    std::map<std::string, std::uint64_t> stopsAt_;  // the clock's time at which a slow stop ends
    static std::string Fold(const std::string& s);
    std::map<std::pair<RootKey, std::string>, std::map<std::string, RegistryValue>> registry_;
    void MoveFileState(const std::string& from, const std::string& to);
    void FirewallCall(const std::string& what);
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::mutex readMutex_;
    std::set<std::string> directories_, lockedFiles_, readOnlyFiles_;
    std::map<std::string, std::uint64_t> apparentSizes_;
    std::map<std::string, std::vector<std::uint8_t>> rawResources_;
    std::map<std::string, VersionFixture> versions_;
    std::map<std::string, VersionFixture>::const_iterator VersionOf(const std::string& fileName) const;
};
