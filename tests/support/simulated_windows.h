#pragma once
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/simulated_network.h"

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
                               public WaitingWindow {
public:
    Platform platform() {
        return Platform{*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, network, network};
    }

    // --- registry
    struct RegistryValue {
        bool isString = true;
        std::string text;
    };
    void SetRegistryString(RootKey root, const std::string& key, const std::string& name,
                           const std::string& value);
    void SetRegistryDword(RootKey root, const std::string& key, const std::string& name);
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
    // Copies into these targets are refused.
    std::set<std::string> refusedCopyTargets;
    // Writes to these files fail after half of the bytes are written.
    std::set<std::string> failingWrites;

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

    // --- the program's own raw-data resources (names without regard to case)
    void SetRawResource(const std::string& name, std::vector<std::uint8_t> bytes);

    // --- system facts
    Wow64Answer wow64 = Wow64Answer::No;
    OsVersion osVersion{2, 6, 1};
    std::uint32_t processors = 1;
    std::string tempPath = "C:\\Users\\admin\\AppData\\Local\\Temp\\";
    std::string systemDirectory = "C:\\Windows\\system32";
    std::vector<std::string> localAddresses;
    unsigned pausedMilliseconds = 0;

    // --- message boxes
    struct ShownBox {
        std::string text;
        std::string caption;
        unsigned flags = 0;
    };
    std::vector<ShownBox> shownBoxes;
    std::deque<int> boxAnswers;  // answered in turn; IDOK, or IDNO for questions, when empty

    // --- the progress window
    bool waitingShown = false;
    std::string waitingText;
    bool waitingProgressVisible = false;
    int waitingPosition = 0;
    bool hourglassCursor = false;
    int waitingShowCount = 0;

    std::vector<std::string> calls;

    // --- the subnet of the network scan
    SimulatedNetwork network;

    // Interfaces
    std::optional<std::string> ReadString(RootKey root, const std::string& key,
                                          const std::string& valueName) override;
    std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) override;
    void OpenWithAllAccess() override;
    std::unique_ptr<VersionResource> Read(const std::string& fileName) override;
    LibraryLoadOutcome TryLoad(const std::string& name) override;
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
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    bool CopyFileOver(const std::string& from, const std::string& to) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void RenameOver(const std::string& from, const std::string& to) override;
    void RemoveFile(const std::string& path) override;
    void Pause(unsigned milliseconds) override;
    std::int16_t FirewallEnabledFlag() override;
    void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) override;
    void AddGloballyOpenPort(const NewFirewallPort& entry) override;
    std::vector<std::uint8_t> RawData(const std::string& name) override;
    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override;
    void Hide() override;

private:
    static std::string Fold(const std::string& s);
    std::map<std::pair<RootKey, std::string>, std::map<std::string, RegistryValue>> registry_;
    void MoveFileState(const std::string& from, const std::string& to);
    void FirewallCall(const std::string& what);
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::set<std::string> directories_, lockedFiles_;
    std::map<std::string, std::vector<std::uint8_t>> rawResources_;
    std::map<std::string, VersionFixture> versions_;
};
