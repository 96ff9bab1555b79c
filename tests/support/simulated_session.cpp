#include "tests/support/simulated_session.h"

#include "platform/errors.h"

std::string SimulatedSession::CommonDataFolder() { return commonDataFolder; }

namespace {
bool Under(const std::set<std::string>& folders, const std::string& path) {
    for (const std::string& folder : folders)
        if (path.rfind(folder, 0) == 0) return true;
    return false;
}
}  // namespace

void SimulatedSession::CreateProtectedFolder(const std::string& path, ForeignFolder foreign) {
    if (logStorageError) throw PlatformError(*logStorageError);
    if (Under(refusedFolders, path)) throw PlatformError("Odmowa dostępu.");
    protectedFolders.insert(path);
    foreignFolderRules[path] = foreign;
    if (folderCreated) folderCreated(path);
}

std::uint64_t SimulatedSession::FileSize(const std::string& path) {
    if (logStorageError) throw PlatformError(*logStorageError);
    const auto it = logFiles.find(path);
    return it == logFiles.end() ? 0 : it->second.size();
}

void SimulatedSession::Append(const std::string& path, const std::string& bytes) {
    if (logStorageError) throw PlatformError(*logStorageError);
    if (refusedAppends.count(path) || Under(refusedFolders, path)) throw PlatformError("Odmowa dostępu.");
    logFiles[path] += bytes;
}

void SimulatedSession::Rotate(const std::string& path, const std::string& older) {
    if (logStorageError) throw PlatformError(*logStorageError);
    const auto it = logFiles.find(path);
    if (it == logFiles.end()) throw PlatformError("Nie można odnaleźć określonego pliku.");
    logFiles[older] = it->second;
    logFiles.erase(path);
    if (fileIds.count(path)) fileIds[older] = fileIds[path];
    fileIds.erase(path);
    rotations.push_back(path + " -> " + older);
}

std::optional<std::string> SimulatedSession::ReadStart(const std::string& path, std::size_t maxBytes) {
    if (logStorageError) throw PlatformError(*logStorageError);
    const auto it = logFiles.find(path);
    if (it == logFiles.end()) return std::nullopt;
    return it->second.substr(0, maxBytes);
}

LocalTime SimulatedSession::Now() { return now; }
std::uint32_t SimulatedSession::ProcessId() { return processId; }
std::string SimulatedSession::UserName() { return userName; }
bool SimulatedSession::Elevated() { return elevated; }
std::string SimulatedSession::ComputerName() {
    if (computerNameError) throw PlatformError(*computerNameError);
    return computerName;
}

bool SimulatedSession::InteractiveDesktop() { return interactiveDesktop; }

void SimulatedSession::WriteStandardOutput(const std::string& bytes) {
    if (standardOutputError) throw PlatformError(*standardOutputError);
    standardOutput += bytes;
}

ProgramExit SimulatedSession::StartAndWait(const std::string& file, const std::string& parameters,
                                           std::uint32_t timeoutMs) {
    if (programStartError) throw PlatformError(*programStartError);
    return WaitFor(file, parameters, timeoutMs);
}

ProgramExit SimulatedSession::WaitFor(const std::string& file, const std::string& parameters,
                                      std::uint32_t timeoutMs) {
    waitedPrograms.push_back({file, parameters, timeoutMs});
    if (whileProgramRuns) whileProgramRuns(waitedPrograms.back());
    return programExit;
}

std::vector<std::string> SimulatedSession::LogLines(const std::string& path) const {
    std::vector<std::string> lines;
    const auto it = logFiles.find(path);
    if (it == logFiles.end()) return lines;
    std::size_t start = 0;
    for (std::size_t end; (end = it->second.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(it->second.substr(start, end - start));
    return lines;
}

namespace {
class SimulatedMachineLock final : public MachineLock {
public:
    SimulatedMachineLock(std::set<std::string>& held, std::string name) : held_(held), name_(std::move(name)) {}
    ~SimulatedMachineLock() override { held_.erase(name_); }

private:
    std::set<std::string>& held_;
    std::string name_;
};
}  // namespace

std::unique_ptr<MachineLock> SimulatedSession::AcquireMachineLock(const std::string& name, unsigned timeoutMs) {
    lockRequests.emplace_back(name, timeoutMs);
    if (lockError) throw PlatformError(*lockError);
    if (lockObjectsOfOthers.count(name)) throw PlatformError(ForeignMachineLockText(name));
    if (locksHeldElsewhere.count(name) || locksHeld.count(name)) return nullptr;
    locksHeld.insert(name);
    if (onLockTaken) onLockTaken(name);
    return std::make_unique<SimulatedMachineLock>(locksHeld, name);
}

std::string SimulatedSession::TemporaryFolder() {
    if (temporaryFolderError) throw PlatformError(*temporaryFolderError);
    return temporaryFolder;
}

void SimulatedSession::WriteSystemEvent(const std::string& text) {
    if (systemEventError) throw PlatformError(*systemEventError);
    systemEvents.push_back(text);
}

namespace {
int NextFileId() {
    static int next = 0;
    return ++next;
}

class SimulatedMadeFile final : public MadeFile {
public:
    SimulatedMadeFile(SimulatedSession& session, std::string path, int id)
        : session_(session), path_(std::move(path)), id_(id) {}
    std::string ReadStart(std::size_t maxBytes) override {
        const auto it = session_.logFiles.find(path_);
        const auto id = session_.fileIds.find(path_);
        if (it == session_.logFiles.end() || id == session_.fileIds.end() || id->second != id_)
            throw PlatformError("Plik \"" + path_ + "\" nie jest już plikiem utworzonym przez program.");
        return it->second.substr(0, maxBytes);
    }

private:
    SimulatedSession& session_;
    std::string path_;
    int id_;
};
}  // namespace

std::unique_ptr<MadeFile> SimulatedSession::CreateNew(const std::string& path) {
    if (logStorageError) throw PlatformError(*logStorageError);
    if (Under(refusedFolders, path)) throw PlatformError("Odmowa dostępu.");
    if (logFiles.count(path)) throw PlatformError("Nie można utworzyć pliku, który już istnieje.");
    logFiles[path];
    const int id = fileIds[path] = NextFileId();
    return std::make_unique<SimulatedMadeFile>(*this, path, id);
}

void SimulatedSession::ReplaceFile(const std::string& path, const std::string& contents) {
    logFiles[path] = contents;
    fileIds[path] = NextFileId();
}
