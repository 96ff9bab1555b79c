#include "tests/support/simulated_windows.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"

namespace {
class SimulatedVersionResource final : public VersionResource {
public:
    explicit SimulatedVersionResource(SimulatedWindows::VersionFixture f) : f_(std::move(f)) {}
    std::vector<VersionTranslation> Translations() const override { return f_.translations; }
    std::optional<std::string> QueryString(const std::string& subBlock) const override {
        auto it = f_.strings.find(subBlock);
        if (it == f_.strings.end()) return std::nullopt;
        return it->second;
    }

private:
    SimulatedWindows::VersionFixture f_;
};
}  // namespace

std::string SimulatedWindows::Fold(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void SimulatedWindows::SetRegistryString(RootKey root, const std::string& key,
                                         const std::string& name, const std::string& value) {
    registry_[{root, Fold(key)}][Fold(name)] = RegistryValue{true, value};
}

void SimulatedWindows::SetRegistryDword(RootKey root, const std::string& key,
                                        const std::string& name) {
    registry_[{root, Fold(key)}][Fold(name)] = RegistryValue{false, ""};
}

void SimulatedWindows::CreateRegistryKey(RootKey root, const std::string& key) {
    registry_[{root, Fold(key)}];
}

void SimulatedWindows::AddFile(const std::string& path) { files_.insert(Fold(path)); }
void SimulatedWindows::AddDirectory(const std::string& path) { directories_.insert(Fold(path)); }
void SimulatedWindows::LockFile(const std::string& path) { lockedFiles_.insert(Fold(path)); }

void SimulatedWindows::SetVersionResource(const std::string& file, VersionFixture fixture) {
    versions_[Fold(file)] = std::move(fixture);
}

void SimulatedWindows::SetProductVersion(const std::string& file, const std::string& version) {
    SetVersionResource(file, {{{0x0415, 0x04E2}}, {{"\\StringFileInfo\\041504e2\\ProductVersion", version}}});
}

std::optional<std::string> SimulatedWindows::ReadString(RootKey root, const std::string& key,
                                                        const std::string& valueName) {
    calls.push_back("ReadString " + key + " " + valueName);
    auto k = registry_.find({root, Fold(key)});
    if (k == registry_.end()) return std::nullopt;
    auto v = k->second.find(Fold(valueName));
    if (v == k->second.end()) return std::string();
    if (!v->second.isString) throw PlatformError("Invalid data type for '" + valueName + "'");
    return v->second.text;
}

std::optional<ServiceStatus> SimulatedWindows::QueryStatus(const std::string& serviceName) {
    calls.push_back("QueryStatus " + serviceName);
    if (!serviceManagerReachable) return std::nullopt;
    auto it = services.find(serviceName);
    if (it == services.end()) return std::nullopt;
    return it->second;
}

void SimulatedWindows::OpenWithAllAccess() {
    calls.push_back("OpenWithAllAccess");
    if (allAccessRefused) throw PlatformError(*allAccessRefused, 5);
}

std::unique_ptr<VersionResource> SimulatedWindows::Read(const std::string& fileName) {
    calls.push_back("ReadVersion " + fileName);
    auto it = versions_.find(Fold(fileName));
    if (it == versions_.end()) return nullptr;
    return std::make_unique<SimulatedVersionResource>(it->second);
}

LibraryLoadOutcome SimulatedWindows::TryLoad(const std::string& name) {
    calls.push_back("TryLoad " + name);
    auto it = libraryOutcomes.find(Fold(name));
    return it == libraryOutcomes.end() ? LibraryLoadOutcome::Failed : it->second;
}

bool SimulatedWindows::Exists(const std::string& className, const std::string& title) {
    calls.push_back("FindWindow " + className + " " + title);
    return topLevelWindows.count({className, title}) > 0;
}

Wow64Answer SimulatedWindows::IsWow64Process() {
    calls.push_back("IsWow64Process");
    return wow64;
}

OsVersion SimulatedWindows::Version() { return osVersion; }
std::uint32_t SimulatedWindows::ProcessorCount() { return processors; }
std::string SimulatedWindows::TempPath() { return tempPath; }
std::string SimulatedWindows::SystemDirectory() { return systemDirectory; }

std::vector<std::string> SimulatedWindows::LocalHostAddresses() {
    calls.push_back("LocalHostAddresses");
    return localAddresses;
}

bool SimulatedWindows::FileExists(const std::string& path) { return files_.count(Fold(path)) > 0; }

bool SimulatedWindows::DirectoryExists(const std::string& path) {
    return directories_.count(Fold(path)) > 0;
}

bool SimulatedWindows::OpenExclusiveFails(const std::string& path) {
    return lockedFiles_.count(Fold(path)) > 0;
}

int SimulatedWindows::Show(const std::string& text, const std::string& caption, unsigned flags) {
    calls.push_back("MessageBox " + caption);
    shownBoxes.push_back({text, caption, flags});
    if (!boxAnswers.empty()) {
        int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    return (flags & mb::YesNo) ? mb::IdNo : mb::IdOk;
}
