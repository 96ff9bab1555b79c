#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "common/types.h"
#include "platform/platform.h"
#include "platform/platform_view.h"
#include "server/service_wait.h"

// Facts about the two database servers, read afresh from the system at every
// call, through a view of the platform that can change nothing.
class ServerReader {
public:
    explicit ServerReader(PlatformView view) : view_(view) {}

    // While one is open, each fact below is asked of the system once and kept
    // until the outermost one closes: a diagnosis pass needs the same facts at
    // several of its steps, and asking again costs a round trip each time.
    class OnePass {
    public:
        explicit OnePass(ServerReader& info);
        ~OnePass();
        OnePass(const OnePass&) = delete;
        OnePass& operator=(const OnePass&) = delete;

    private:
        ServerReader& info_;
    };

    bool IsWow64();
    std::uint32_t GetPlatformId();
    bool IsMultiProcessor();
    std::string CheckClientLibrary();
    std::string GetFileVersionString(const std::string& FileName, bool Product);
    bool IsFirebirdRunning();
    bool IsInterBaseRunning();
    // How a running server was seen: its service runs, or only its window is
    // there (a server started as an application).
    enum class RunningAs { NotRunning, Service, Application };
    RunningAs FirebirdRunningAs();
    RunningAs InterBaseRunningAs();
    std::string GetServerRegistryKey(TServerKind Kind);
    std::string GetServerDirectoryValueName(TServerKind Kind);
    std::string GetServerDirectory(TServerKind Kind);

    bool IsServiceMarkedForDeletion(const std::string& ServiceName);
    // Where the loader's usual order would find the client library first
    // outside the system folder, if anywhere.
    std::optional<std::string> ClientLibraryOutsideSystemFolder();

protected:
    PlatformView view_;

private:
    RunningAs ServerRunningAs(const std::string& serviceName, const std::string& windowClass,
                              const std::string& windowTitle);

    std::string LoadClientLibrary();
    std::string ReadFileVersion(const std::string& FileName, bool Product);
    std::string KeptOrReadVersion(const std::string& FileName, bool Product);
    std::string ReadServerDirectory(TServerKind Kind);
    RunningAs Remembered(std::optional<RunningAs>& fact, const std::string& serviceName,
                         const std::string& windowClass, const std::string& windowTitle);

    // The facts of the open pass; empty outside one.
    struct PassFacts {
        std::optional<RunningAs> firebird, interBase;
        std::optional<std::string> clientLibrary;
        std::optional<bool> multiProcessor;
        std::map<TServerKind, std::string> directories;
        std::map<std::pair<std::string, bool>, std::string> versions;
    };

    // A version read stays true while its file keeps its stamp: a pass reads
    // only the files that changed since the last.
    struct KeptVersion {
        FileStamp stamp;
        std::string version;
    };

    int openPasses_ = 0;
    PassFacts pass_;
    std::map<std::pair<std::string, bool>, KeptVersion> keptVersions_;
};

// The servers' facts and their control: services, server applications and
// the server directory, which change the workstation.
class TSerwerInfo : public ServerReader {
public:
    explicit TSerwerInfo(Platform& platform) : ServerReader(platform), platform_(platform) {}

    // Service control, server applications and the server directory; an empty
    // MachineName means this computer, the only one the program works on.
    bool InstallService(const std::string& MachineName, const std::string& ServiceName,
                        const std::string& DisplayName, const std::string& CommandLine,
                        std::uint32_t StartType);
    bool RemoveService(const std::string& MachineName, const std::string& ServiceName);
    bool StartServiceAndWait(const std::string& MachineName, const std::string& ServiceName);
    bool StopServiceAndWait(const std::string& MachineName, const std::string& ServiceName);
    bool StartServerApplication(TServerKind Kind, const std::string& Directory);
    void CloseServerApplication(TServerKind Kind);
    void SetServerDirectory(TServerKind Kind, const std::string& Directory);

    // The switch's forms of InstallService and StartServiceAndWait: a refusal
    // raises PlatformError with the system's text (ServiceMarkedForDeletion
    // when a removed service still holds the name) instead of giving false.
    // The start gives the last status read, nullopt when none could be read.
    void InstallServiceOrRaise(const std::string& ServiceName, const std::string& DisplayName,
                               const std::string& CommandLine, std::uint32_t StartType);
    void InstallServiceOrRaise(const ServiceDefinition& Definition);
    std::optional<ServiceStatus> StartServiceOrRaise(const std::string& ServiceName);
    // Waits, bounded, until a removed service has really gone; true when no
    // service holds the name any more.
    bool WaitForServiceRemoved(const std::string& ServiceName);
    // Waits, within 30 s, for the server that Firebird's guardian starts.
    GuardedServerStart WaitForFirebirdServerStart();
    // Stops the service and waits for it, within 60 s; gives the last status
    // read, nullopt when there is no such service (or it cannot be asked).
    std::optional<ServiceStatus> StopServiceAndWaitForStatus(const std::string& ServiceName);

private:
    Platform& platform_;
};

inline constexpr const char* ClientLibraryName = "gds32.dll";
inline constexpr const char* FirebirdServerService = "FirebirdServerDefaultInstance";
inline constexpr const char* InterBaseServerService = "InterBaseServer";
