#include "server/uInfo.h"

#include <cstdio>

#include "platform/errors.h"

namespace {
constexpr const char* FirebirdKey = "Software\\Firebird Project\\Firebird Server\\Instances";
constexpr const char* FirebirdWow64Key =
    "Software\\Wow6432Node\\Firebird Project\\Firebird Server\\Instances";
constexpr const char* InterBaseKey = "Software\\Borland\\InterBase\\CurrentVersion";
constexpr std::uint32_t PlatformWin32Nt = 2;

// More names than a session ever diagnoses: only a folder typed again and
// again could pass it, and then all that is kept is forgotten.
constexpr std::size_t KeptVersionsLimit = 64;

// One key for the spellings of one file: Windows compares paths without
// regard to letter case, and takes "/" for "\\".
std::string PathKey(const std::string& path) {
    std::string key = path;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/') c = '\\';
    }
    return key;
}

std::string StringFileInfoPath(const VersionTranslation& t, const std::string& name) {
    char block[64];
    std::snprintf(block, sizeof block, "\\StringFileInfo\\%.4x%.4x\\", t.language, t.codePage);
    return block + name;
}
}  // namespace

ServerReader::OnePass::OnePass(ServerReader& info) : info_(info) {
    if (info_.openPasses_++ == 0) info_.pass_ = PassFacts{};
}

ServerReader::OnePass::~OnePass() {
    if (--info_.openPasses_ == 0) info_.pass_ = PassFacts{};
}

bool ServerReader::IsWow64() {
    switch (view_.system.IsWow64Process()) {
    case Wow64Answer::NotSupported:
    case Wow64Answer::No:
        return false;
    case Wow64Answer::Yes:
        return true;
    case Wow64Answer::CallFailed:
        break;
    }
    throw PlatformError("Bad process handle");
}

std::uint32_t ServerReader::GetPlatformId() { return view_.system.Version().platformId; }

bool ServerReader::IsMultiProcessor() {
    if (openPasses_ == 0) return view_.system.ProcessorCount() > 1;
    if (!pass_.multiProcessor) pass_.multiProcessor = view_.system.ProcessorCount() > 1;
    return *pass_.multiProcessor;
}

std::string ServerReader::CheckClientLibrary() {
    if (openPasses_ > 0) {
        if (!pass_.clientLibrary) pass_.clientLibrary = LoadClientLibrary();
        return *pass_.clientLibrary;
    }
    return LoadClientLibrary();
}

std::string ServerReader::LoadClientLibrary() {
    switch (view_.libraries.TryLoadFromSystemFolder(ClientLibraryName)) {
    case LibraryLoadOutcome::Loaded:
        return "";
    case LibraryLoadOutcome::Failed:
        return std::string("Nie można wczytać biblioteki ") + ClientLibraryName;
    case LibraryLoadOutcome::Raised:
        break;
    }
    return std::string("Brak biblioteki ") + ClientLibraryName;
}

std::optional<std::string> ServerReader::ClientLibraryOutsideSystemFolder() {
    return view_.libraries.FoundFirstOutsideSystemFolder(ClientLibraryName);
}

std::string ServerReader::GetFileVersionString(const std::string& FileName, bool Product) {
    if (openPasses_ == 0) return KeptOrReadVersion(FileName, Product);
    const auto key = std::make_pair(PathKey(FileName), Product);
    const auto known = pass_.versions.find(key);
    if (known != pass_.versions.end()) return known->second;
    return pass_.versions[key] = KeptOrReadVersion(FileName, Product);
}

// The stamp is taken before the read: a file changed in between is read
// again next time, never kept under its new stamp with its old version.
std::string ServerReader::KeptOrReadVersion(const std::string& FileName, bool Product) {
    const auto key = std::make_pair(PathKey(FileName), Product);
    const std::optional<FileStamp> stamp = view_.versions.Stamp(FileName);
    const auto kept = keptVersions_.find(key);
    if (stamp && kept != keptVersions_.end() && kept->second.stamp == *stamp) return kept->second.version;
    std::string version = ReadFileVersion(FileName, Product);
    if (!stamp) {
        keptVersions_.erase(key);
        return version;
    }
    if (keptVersions_.size() >= KeptVersionsLimit && kept == keptVersions_.end()) keptVersions_.clear();
    keptVersions_[key] = KeptVersion{*stamp, version};
    return version;
}

std::string ServerReader::ReadFileVersion(const std::string& FileName, bool Product) {
    auto resource = view_.versions.Read(FileName);
    if (!resource) return "";
    // Only the first translation counts, even when the file lists several.
    const auto translations = resource->Translations();
    if (translations.empty()) return "";
    const auto text = resource->QueryString(
        StringFileInfoPath(translations.front(), Product ? "ProductVersion" : "FileVersion"));
    return text.value_or("");
}

ServerReader::RunningAs ServerReader::ServerRunningAs(const std::string& serviceName, const std::string& windowClass,
                                                    const std::string& windowTitle) {
    if (GetPlatformId() == PlatformWin32Nt) {
        const auto status = view_.services.QueryStatus(serviceName);
        if (status && status->state == ServiceState::Running) return RunningAs::Service;
    }
    // A server started as an application has no running service, only its window.
    return view_.windows.Exists(windowClass, windowTitle) ? RunningAs::Application : RunningAs::NotRunning;
}

ServerReader::RunningAs ServerReader::Remembered(std::optional<RunningAs>& fact, const std::string& serviceName,
                                               const std::string& windowClass, const std::string& windowTitle) {
    if (openPasses_ == 0) return ServerRunningAs(serviceName, windowClass, windowTitle);
    if (!fact) fact = ServerRunningAs(serviceName, windowClass, windowTitle);
    return *fact;
}

ServerReader::RunningAs ServerReader::FirebirdRunningAs() {
    return Remembered(pass_.firebird, FirebirdServerService, "fb_Server", "FireBird Server");
}

bool ServerReader::IsFirebirdRunning() { return FirebirdRunningAs() != RunningAs::NotRunning; }

ServerReader::RunningAs ServerReader::InterBaseRunningAs() {
    return Remembered(pass_.interBase, InterBaseServerService, "IB_Server", "InterBase Server");
}

bool ServerReader::IsInterBaseRunning() { return InterBaseRunningAs() != RunningAs::NotRunning; }

std::string ServerReader::GetServerRegistryKey(TServerKind Kind) {
    if (Kind == skFirebird) return IsWow64() ? FirebirdWow64Key : FirebirdKey;
    return InterBaseKey;
}

std::string ServerReader::GetServerDirectoryValueName(TServerKind Kind) {
    return Kind == skFirebird ? "DefaultInstance" : "RootDirectory";
}

std::string ServerReader::GetServerDirectory(TServerKind Kind) {
    if (openPasses_ == 0) return ReadServerDirectory(Kind);
    const auto known = pass_.directories.find(Kind);
    if (known != pass_.directories.end()) return known->second;
    return pass_.directories[Kind] = ReadServerDirectory(Kind);
}

std::string ServerReader::ReadServerDirectory(TServerKind Kind) {
    return view_.registry
        .ReadString(RootKey::LocalMachine, GetServerRegistryKey(Kind),
                    GetServerDirectoryValueName(Kind))
        .value_or("");
}

bool ServerReader::IsServiceMarkedForDeletion(const std::string& ServiceName) {
    return view_.services.IsMarkedForDeletion(ServiceName);
}
