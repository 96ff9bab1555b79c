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
    std::string GetServerRegistryKey(TServerKind Kind);
    std::string GetServerDirectoryValueName(TServerKind Kind);
    std::string GetServerDirectory(TServerKind Kind);

private:
    bool IsServerRunning(const std::string& serviceName, const std::string& windowClass,
                         const std::string& windowTitle);

    Platform& platform_;
};

inline constexpr const char* ClientLibraryName = "gds32.dll";
