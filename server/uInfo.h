#pragma once
#include <string>

#include "common/types.h"
#include "platform/platform.h"

// Facts about the two database servers, read afresh from the system at every call.
class TSerwerInfo {
public:
    explicit TSerwerInfo(Platform& platform) : platform_(platform) {}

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
    std::string GetServerRegistryKey(TServerKind Kind);
    std::string GetServerDirectoryValueName(TServerKind Kind);
    std::string GetServerDirectory(TServerKind Kind);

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

private:
    RunningAs ServerRunningAs(const std::string& serviceName, const std::string& windowClass,
                              const std::string& windowTitle);

    Platform& platform_;
};

inline constexpr const char* ClientLibraryName = "gds32.dll";
inline constexpr const char* FirebirdServerService = "FirebirdServerDefaultInstance";
inline constexpr const char* InterBaseServerService = "InterBaseServer";
