#pragma once
#include <string>

#include "runs/action_log.h"
#include "platform/platform.h"

// The platform with every change the program makes written to the action log
// with its result, and every message box with its answer. The program's work
// is unchanged: calls pass through, errors pass on after being logged.
class LoggedPlatform final : public ServiceManager,
                             public Registry,
                             public FileSystem,
                             public Firewall,
                             public MessageBoxes,
                             public HttpClient,
                             public Hashing,
                             public Processes {
public:
    // `expectedDigest`: the installer's digest a download must have, to log
    // the verdict on each digest taken.
    LoggedPlatform(const Platform& inner, ActionLog& log, std::string expectedDigest);
    Platform& platform() { return platform_; }
    void SetExpectedDigest(std::string digest) { expectedDigest_ = std::move(digest); }

    std::optional<ServiceStatus> QueryStatus(const std::string& serviceName) override;
    void OpenWithAllAccess() override;
    void Create(const ServiceDefinition& definition) override;
    bool Delete(const std::string& serviceName) override;
    void Start(const std::string& serviceName) override;
    bool RequestStop(const std::string& serviceName) override;
    bool IsRegistered(const std::string& serviceName) override;
    bool IsMarkedForDeletion(const std::string& serviceName) override;

    std::optional<std::string> ReadString(RootKey root, const std::string& key,
                                          const std::string& valueName) override;
    bool KeyExists(RootKey root, const std::string& key) override;
    void WriteString(RootKey root, const std::string& key, const std::string& valueName,
                     const std::string& value) override;
    std::optional<std::vector<std::uint8_t>> ReadRawValue(RootKey root, const std::string& key,
                                                          const std::string& valueName,
                                                          std::size_t bufferSize) override;

    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    bool OpenExclusiveFails(const std::string& path) override;
    FileWriters Writers(const std::string& path) override;
    bool CopyFileOver(const std::string& from, const std::string& to) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void RenameOver(const std::string& from, const std::string& to) override;
    void RemoveFile(const std::string& path) override;
    void RemoveLeftoverFile(const std::string& path) override;
    std::string CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) override;
    bool RenameDirectory(const std::string& from, const std::string& to) override;
    std::string FullLongPath(const std::string& path) override;
    FileStart ReadFileStart(const std::string& path, std::size_t maxBytes) override;

    std::int16_t FirewallEnabledFlag() override;
    void VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) override;
    void AddGloballyOpenPort(const NewFirewallPort& entry) override;

    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    int Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) override;
    void Answered(Question question, const std::string& text, const std::string& caption, unsigned flags,
                  int answer) override;
    void Get(const HttpGetRequest& request, HttpBodySink& sink) override;
    std::optional<std::string> MachineProxy() override;
    UserProxyConfig UserProxy() override;
    AutomaticProxy ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) override;
    std::string FileSha256(const std::string& path) override;
    std::unique_ptr<HeldFile> Hold(const std::string& path) override;
    bool Launch(const std::string& commandLine) override;

private:
    template <typename Call>
    auto Logged(const std::string& what, Call&& call) -> decltype(call());
    void LogDigest(const std::string& path, const std::string& digest);
    void LogInstallerStart(const std::string& file, const std::string& parameters);
    void LogQuestion(Question question, const std::string& text, const std::string& caption, int answer);
    class LoggedHeldFile;

    Platform inner_;
    ActionLog& log_;
    std::string expectedDigest_;
    Platform platform_;
};

// The answer of a message box as the log names it.
std::string AnswerName(int answer);
