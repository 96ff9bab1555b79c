#include "server/firebird_layout.h"

#include <cctype>

#include "common/paths.h"

namespace {
constexpr std::uint32_t AutoStart = 2;
constexpr std::uint32_t DemandStart = 3;
// SERVICE_WIN32_OWN_PROCESS, with and without SERVICE_INTERACTIVE_PROCESS.
constexpr std::uint32_t OwnInteractiveProcess = 272;
constexpr std::uint32_t OwnProcess = 16;

constexpr FirebirdLayoutRow BinFolderRow{
    FirebirdLayoutKind::BinFolder,
    "2.x",
    "bin\\FBServer.EXE",
    "bin\\fb_inet_server.exe",
    "Bin\\FBServer.EXE",
    "Bin\\FBGuard.EXE",
    "bin\\fbserver.exe",
    "bin\\fbclient.dll",
    nullptr,
    "udf\\",
    nullptr,
    "-s -g",
    nullptr,
    "-s",
    nullptr,
    nullptr,
    OwnInteractiveProcess,
};

// As the 3.0, 4.0 and 5.0 kits lay themselves out and as their instsvc
// makes the services ("install -auto [-guardian] -n DefaultInstance").
constexpr FirebirdLayoutRow RootFolderRow{
    FirebirdLayoutKind::RootFolder,
    "3.0+",
    "firebird.exe",
    nullptr,
    "firebird.exe",
    "fbguard.exe",
    "firebird.exe",
    "fbclient.dll",
    "WOW64\\fbclient.dll",
    "UDF\\",
    "firebird.conf",
    "-s DefaultInstance",
    "-s DefaultInstance",
    "-s DefaultInstance",
    "Firebird Server - DefaultInstance",
    "Firebird Guardian - DefaultInstance",
    OwnProcess,
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
}  // namespace

const FirebirdLayoutRow& BinFolderLayout() { return BinFolderRow; }
const FirebirdLayoutRow& RootFolderLayout() { return RootFolderRow; }

FirebirdLayout FirebirdLayoutOf(FileReader& files, const std::string& folder) {
    FirebirdLayout layout;
    layout.row = &BinFolderRow;
    layout.root = WithTrailingBackslash(folder);
    layout.classic = files.FileExists(layout.Path(BinFolderRow.classicServer));
    if (layout.classic) {
        layout.serverFound = true;
        layout.serverExecutable = layout.Path(BinFolderRow.classicServer);
        return layout;
    }
    layout.serverExecutable = layout.Path(BinFolderRow.server);
    layout.serverFound = files.FileExists(layout.serverExecutable);
    if (layout.serverFound) return layout;
    // A folder of the root layout holds no bin\ server; an empty field names none.
    if (folder.empty() || !files.FileExists(layout.Path(RootFolderRow.server))) return layout;
    layout.row = &RootFolderRow;
    layout.serverFound = true;
    layout.serverExecutable = layout.Path(RootFolderRow.server);
    return layout;
}

std::optional<int> MajorVersion(const std::string& version) {
    std::size_t i = 0;
    while (i < version.size() && version[i] == ' ') ++i;
    int major = 0;
    std::size_t digits = 0;
    for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])) && digits < 4; ++i, ++digits)
        major = major * 10 + (version[i] - '0');
    if (digits == 0) return std::nullopt;
    return major;
}

std::string GenerationText(const std::string& version) {
    const auto major = MajorVersion(version);
    if (!major) return "";
    const std::size_t dot = version.find('.');
    std::string minor = "0";
    if (dot != std::string::npos && dot + 1 < version.size() &&
        std::isdigit(static_cast<unsigned char>(version[dot + 1])))
        minor = std::string(1, version[dot + 1]);
    return "Firebird " + std::to_string(*major) + "." + minor;
}

ServicePlan FirebirdServicePlan(const FirebirdLayoutRow& row, const std::string& folderPrefix, bool withGuardian) {
    const bool guardian = withGuardian || row.serverAloneSwitches == nullptr;
    const std::string server = folderPrefix + row.serviceServer;
    ServicePlan plan;
    if (guardian) {
        const std::string program = folderPrefix + row.serviceGuardian;
        plan.services.push_back({FirebirdGuardianService,
                                 row.guardianDisplayName ? row.guardianDisplayName : FirebirdGuardianService,
                                 Quoted(program) + " " + row.guardianSwitches, AutoStart, row.serviceType});
        plan.programs.push_back(program);
    }
    const char* serverService = "FirebirdServerDefaultInstance";
    plan.services.push_back({serverService, row.serverDisplayName ? row.serverDisplayName : serverService,
                             Quoted(server) + " " + (guardian ? row.serverSwitches : row.serverAloneSwitches),
                             guardian ? DemandStart : AutoStart, row.serviceType});
    plan.programs.push_back(server);
    plan.started = guardian ? FirebirdGuardianService : serverService;
    plan.guarded = guardian;
    return plan;
}

ServicePlan InterBaseServicePlan(const std::string& folderPrefix) {
    const std::string guardian = folderPrefix + "Bin\\IBGuard.EXE", server = folderPrefix + "Bin\\IBServer.EXE";
    ServicePlan plan;
    plan.services.push_back({"InterBaseGuardian", "InterBaseGuardian", Quoted(guardian) + " -s", AutoStart,
                             OwnInteractiveProcess});
    plan.services.push_back({"InterBaseServer", "InterBaseServer", Quoted(server) + " -s -g", DemandStart,
                             OwnInteractiveProcess});
    plan.programs = {guardian, server};
    plan.started = "InterBaseGuardian";
    plan.guarded = true;
    return plan;
}
