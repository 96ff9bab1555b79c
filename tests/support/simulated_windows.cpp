#include "tests/support/simulated_windows.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/letter_case.h"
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

// Names compare as the file system compares them: without regard to case,
// the accented capitals of Latin-1 and Latin Extended-A (Polish among them)
// included.
std::string SimulatedWindows::Fold(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0u;
        if ((c == 0xC3 || c == 0xC4 || c == 0xC5) && (next & 0xC0) == 0x80) {
            unsigned code = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
            if (code >= 0xC0 && code <= 0xDE && code != 0xD7) code += 0x20;
            else if (code >= 0x100 && code <= 0x17F && code != 0x138 && code != 0x149 && code != 0x178 && code != 0x17F &&
                     ((code < 0x138 || (code > 0x149 && code < 0x178)) ? code % 2 == 0 : code % 2 == 1))
                code += 1;
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            ++i;
            continue;
        }
        out += AsciiLower(static_cast<char>(c));
    }
    return out;
}

void SimulatedWindows::SetRegistryString(RootKey root, const std::string& key,
                                         const std::string& name, const std::string& value) {
    registry_[{root, Fold(key)}][Fold(name)] = RegistryValue{true, value, {}};
}

void SimulatedWindows::SetRegistryDword(RootKey root, const std::string& key,
                                        const std::string& name) {
    registry_[{root, Fold(key)}][Fold(name)] = RegistryValue{false, "", {}};
}

void SimulatedWindows::SetRegistryDword(RootKey root, const std::string& key,
                                        const std::string& name, std::uint32_t value) {
    RegistryValue v{false, "", {}};
    for (int i = 0; i < 4; ++i) v.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    registry_[{root, Fold(key)}][Fold(name)] = v;
}

void SimulatedWindows::CreateRegistryKey(RootKey root, const std::string& key) {
    registry_[{root, Fold(key)}];
}

void SimulatedWindows::AddFile(const std::string& path) { files_[Fold(path)]; }
void SimulatedWindows::SetReadOnly(const std::string& path) { readOnlyFiles_.insert(Fold(path)); }
bool SimulatedWindows::ReadOnly(const std::string& path) const { return readOnlyFiles_.count(Fold(path)) > 0; }
void SimulatedWindows::SetApparentSize(const std::string& path, std::uint64_t size) {
    apparentSizes_[Fold(path)] = size;
}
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
    if (auto slow = stopsAt_.find(serviceName); slow != stopsAt_.end() && Now() >= slow->second) {
        stopsAt_.erase(slow);
        const ServiceStatus stopped{ServiceState::Stopped, 0, 0};
        SetServiceState(serviceName, stopped);
        return stopped;
    }
    auto pending = pendingStatuses_.find(serviceName);
    if (pending != pendingStatuses_.end() && !pending->second.empty()) {
        const ServiceStatus next = pending->second.front();
        pending->second.pop_front();
        SetServiceState(serviceName, next);
        return next;
    }
    return it->second;
}

void SimulatedWindows::OpenWithAllAccess() {
    calls.push_back("OpenWithAllAccess");
    if (allAccessRefused) throw PlatformError(*allAccessRefused, 5);
}

std::map<std::string, SimulatedWindows::VersionFixture>::const_iterator SimulatedWindows::VersionOf(
    const std::string& fileName) const {
    // A bare library name is found in the system folder first, as the loader does.
    auto it = versions_.end();
    if (fileName.find('\\') == std::string::npos) it = versions_.find(Fold(systemDirectory + "\\" + fileName));
    if (it == versions_.end()) it = versions_.find(Fold(fileName));
    return it;
}

// A content's stamp: another version resource is another content, so its
// stamp differs, as a rewritten file's size or write time would.
std::optional<FileStamp> SimulatedWindows::Stamp(const std::string& fileName) {
    calls.push_back("StampVersion " + fileName);
    const auto it = VersionOf(fileName);
    if (it == versions_.end()) return std::nullopt;
    std::string content;
    for (const auto& t : it->second.translations) content += std::to_string(t.language) + "/" + std::to_string(t.codePage) + ";";
    for (const auto& [block, text] : it->second.strings) content += block + "=" + text + ";";
    return FileStamp{it->first, std::hash<std::string>{}(content), 0};
}

std::unique_ptr<VersionResource> SimulatedWindows::Read(const std::string& fileName) {
    calls.push_back("ReadVersion " + fileName);
    const auto it = VersionOf(fileName);
    if (it == versions_.end()) return nullptr;
    return std::make_unique<SimulatedVersionResource>(it->second);
}

LibraryLoadOutcome SimulatedWindows::TryLoadFromSystemFolder(const std::string& name) {
    calls.push_back("TryLoadFromSystemFolder " + name);
    auto it = libraryOutcomes.find(Fold(name));
    return it == libraryOutcomes.end() ? LibraryLoadOutcome::Failed : it->second;
}

std::optional<std::string> SimulatedWindows::FoundFirstOutsideSystemFolder(const std::string& name) {
    calls.push_back("FoundFirstOutsideSystemFolder " + name);
    std::vector<std::string> folders{programFolder, systemDirectory, windowsFolder + "\\System", windowsFolder,
                                     currentFolder};
    folders.insert(folders.end(), pathFolders.begin(), pathFolders.end());
    for (const std::string& folder : folders) {
        const std::string path = folder + "\\" + name;
        if (!files_.count(Fold(path))) continue;
        if (folder == systemDirectory) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

bool SimulatedWindows::Exists(const std::string& className, const std::string& title) {
    calls.push_back("FindWindow " + className + " " + title);
    return topLevelWindows.count({className, title}) > 0;
}

std::vector<TcpListener> SimulatedWindows::ListeningOn(std::uint16_t port) {
    calls.push_back("ListeningOn " + std::to_string(port));
    if (tcpListenersError) throw PlatformError(*tcpListenersError, 5);
    std::vector<TcpListener> found;
    if (tcpListeners) {
        for (const auto& l : *tcpListeners)
            if (l.port == port) found.push_back(l.process);
        return found;
    }
    if (port != 3050) return found;
    const auto running = [this](const std::string& name) {
        auto it = services.find(name);
        return it != services.end() && it->second.state == ServiceState::Running;
    };
    if (running("FirebirdServerDefaultInstance"))
        found.push_back({2100, "fbserver.exe", {"FirebirdServerDefaultInstance"}});
    if (topLevelWindows.count({"fb_Server", "FireBird Server"})) found.push_back({2200, "fbserver.exe", {}});
    if (running("InterBaseServer")) found.push_back({2300, "ibserver.exe", {"InterBaseServer"}});
    if (topLevelWindows.count({"IB_Server", "InterBase Server"})) found.push_back({2400, "ibserver.exe", {}});
    return found;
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

bool SimulatedWindows::FileExists(const std::string& path) {
    calls.push_back("FileExists " + path);
    return files_.count(Fold(path)) > 0;
}

std::string SimulatedWindows::FullLongPath(const std::string& path) {
    calls.push_back("FullLongPath " + path);
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.size() < 2 || p[1] != ':') return path;
    std::vector<std::string> parts;
    for (std::size_t start = 3; start <= p.size();) {
        const std::size_t end = std::min(p.find('\\', start), p.size());
        parts.push_back(p.substr(start, end - start));
        start = end + 1;
    }
    std::string out = p.substr(0, 2);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        if (i + 1 == parts.size())  // the last name loses its trailing blanks and dots
            while (!part.empty() && (part.back() == ' ' || part.back() == '.')) part.pop_back();
        if (!part.empty()) kept.push_back(part);
    }
    for (const auto& part : kept) {
        out += "\\" + part;
        for (const auto& [shortPath, longPath] : shortNames)
            if (Fold(shortPath) == Fold(out)) out = longPath;
        if (directories_.count(Fold(out))) out = Fold(out);  // stored folded: the stored spelling
    }
    return kept.empty() ? out + "\\" : out;
}

bool SimulatedWindows::DirectoryExists(const std::string& path) {
    return directories_.count(Fold(path)) > 0;
}

FileWriters SimulatedWindows::Writers(const std::string& path) {
    calls.push_back("Writers " + path);
    for (const auto& [name, text] : unreadableSecurity)
        if (Fold(name) == Fold(path)) throw PlatformError("Nie można odczytać uprawnień \"" + path + "\". " + text, 5);
    FileWriters writers;
    writers.programAccount = programAccount;
    writers.accounts = {{"S-1-5-32-544", "BUILTIN\\Administratorzy"}, {"S-1-5-18", "ZARZĄDZANIE NT\\SYSTEM"}};
    for (const auto& [name, accounts] : fileWriters)
        if (Fold(name) == Fold(path)) writers.accounts = accounts;
    return writers;
}

bool SimulatedWindows::OpenExclusiveFails(const std::string& path) {
    return lockedFiles_.count(Fold(path)) > 0;
}

int SimulatedWindows::Show(const std::string& text, const std::string& caption, unsigned flags) {
    calls.push_back("MessageBox " + caption);
    shownBoxes.push_back({text, caption, flags, std::nullopt});
    if (whileBoxOpen) whileBoxOpen();
    if (!boxAnswers.empty()) {
        int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    return (flags & mb::YesNo) ? mb::IdNo : mb::IdOk;
}

int SimulatedWindows::Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) {
    const std::size_t before = shownBoxes.size();
    const int answer = Show(text, caption, flags);
    if (shownBoxes.size() > before) shownBoxes[before].question = question;
    return answer;
}

std::optional<std::vector<std::uint8_t>> SimulatedWindows::FileContents(const std::string& path) const {
    auto it = files_.find(Fold(path));
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> SimulatedWindows::FilesStartingWith(const std::string& prefix) const {
    const std::string folded = Fold(prefix);
    std::vector<std::string> found;
    for (auto it = files_.lower_bound(folded); it != files_.end() && it->first.rfind(folded, 0) == 0; ++it)
        found.push_back(it->first);
    return found;
}

void SimulatedWindows::MoveFileState(const std::string& from, const std::string& to) {
    const auto f = Fold(from), t = Fold(to);
    files_[t] = files_[f];
    files_.erase(f);
    if (lockedFiles_.erase(f)) lockedFiles_.insert(t);
    auto v = versions_.find(f);
    if (v != versions_.end()) {
        versions_[t] = v->second;
        versions_.erase(Fold(from));
    } else {
        versions_.erase(t);
    }
}

bool SimulatedWindows::CopyFileOver(const std::string& from, const std::string& to) {
    calls.push_back("CopyFile " + from + " " + to);
    const auto f = Fold(from), t = Fold(to);
    if (!files_.count(f) || unreadableFiles.count(f) || refusedCopyTargets.count(t) || lockedFiles_.count(t) ||
        heldFiles_.count(t) || readOnlyFiles_.count(t))
        return false;
    files_[t] = files_[f];
    if (readOnlyFiles_.count(f)) readOnlyFiles_.insert(t);
    if (versions_.count(f))
        versions_[t] = versions_[f];
    else
        versions_.erase(t);
    return true;
}

bool SimulatedWindows::RenameFile(const std::string& from, const std::string& to) {
    calls.push_back("RenameFile " + from + " " + to);
    if (!files_.count(Fold(from)) || files_.count(Fold(to)) || heldFiles_.count(Fold(from))) return false;
    MoveFileState(from, to);
    return true;
}

void SimulatedWindows::WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    calls.push_back("WriteFile " + path);
    const auto p = Fold(path);
    const auto slash = p.find_last_of('\\');
    if (slash == std::string::npos || !directories_.count(p.substr(0, slash)))
        throw PlatformError("Nie można utworzyć pliku \"" + path + "\". System nie może odnaleźć określonej ścieżki.", 3);
    if (lockedFiles_.count(p) || heldFiles_.count(p))
        throw PlatformError("Nie można utworzyć pliku \"" + path +
                                "\". Proces nie może uzyskać dostępu do pliku, ponieważ jest on używany przez inny proces.",
                            32);
    const bool failing = failingWrites.count(p) > 0 || std::any_of(failingWritesStarting.begin(), failingWritesStarting.end(),
                                                                  [&](const std::string& s) { return p.rfind(Fold(s), 0) == 0; });
    if (failing) {
        files_[p] = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
        throw PlatformError("Błąd zapisu pliku \"" + path + "\". Za mało miejsca na dysku.", 112);
    }
    files_[p] = bytes;
}

void SimulatedWindows::RenameOver(const std::string& from, const std::string& to) {
    calls.push_back("RenameOver " + from + " " + to);
    if (heldFiles_.count(Fold(from)) || heldFiles_.count(Fold(to)))
        throw PlatformError("Nie można utworzyć pliku \"" + to +
                                "\". Proces nie może uzyskać dostępu do pliku, ponieważ jest on używany przez inny proces.",
                            32);
    if (!files_.count(Fold(from)))
        throw PlatformError("Nie można utworzyć pliku \"" + to + "\". Nie można odnaleźć pliku.", 2);
    MoveFileState(from, to);
}

void SimulatedWindows::RemoveFile(const std::string& path) {
    calls.push_back("RemoveFile " + path);
    if (lockedFiles_.count(Fold(path)) || heldFiles_.count(Fold(path)) || readOnlyFiles_.count(Fold(path))) return;
    linkFiles.erase(Fold(path));
    files_.erase(Fold(path));
}

FileStart SimulatedWindows::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    {
        const std::lock_guard lock(readMutex_);
        mostReadsInFlight = std::max(mostReadsInFlight, ++readsInFlight);
    }
    if (fileReadLatencyMs) std::this_thread::sleep_for(std::chrono::milliseconds(fileReadLatencyMs));
    const std::lock_guard lock(readMutex_);
    --readsInFlight;
    calls.push_back("ReadFileStart " + path);
    const std::string p = Fold(path);
    if (const auto busy = busyReads.find(p); busy != busyReads.end() && busy->second > 0) {
        --busy->second;
        throw PlatformError("Nie można otworzyć pliku \"" + path +
                                "\". Proces nie może uzyskać dostępu do pliku, ponieważ jest on używany przez inny proces.",
                            32);
    }
    if (linkFiles.count(p))
        throw PlatformError("To nie jest zwykły plik \"" + path + "\". System nie może uzyskać dostępu do pliku.", 1920);
    const auto it = files_.find(p);
    if (unreadableFiles.count(p)) throw PlatformError("Nie można otworzyć pliku \"" + path + "\". Odmowa dostępu.", 5);
    if (it == files_.end())
        throw PlatformError("Nie można otworzyć pliku \"" + path + "\". Nie można odnaleźć określonego pliku.", 2);
    const std::size_t n = std::min(maxBytes, it->second.size());
    return FileStart{std::string(it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(n)), it->second.size()};
}

void SimulatedWindows::Pause(unsigned milliseconds) {
    Now();
    calls.push_back("Pause " + std::to_string(milliseconds));
    pausedMilliseconds += milliseconds;
    clockMilliseconds += milliseconds;
    clockCallsSeen_ = calls.size();
    if (whilePaused) whilePaused();
}

std::uint64_t SimulatedWindows::MonotonicMilliseconds() { return Now(); }

std::uint64_t SimulatedWindows::Now() {
    if (clockCallsSeen_ > calls.size()) clockCallsSeen_ = 0;  // the test cleared the record
    for (; clockCallsSeen_ < calls.size(); ++clockCallsSeen_) {
        const std::string& call = calls[clockCallsSeen_];
        const auto slow = slowCalls.find(call.substr(0, call.find(' ')));
        if (slow != slowCalls.end()) clockMilliseconds += slow->second;
    }
    return clockMilliseconds;
}

void SimulatedWindows::FirewallCall(const std::string& what) {
    calls.push_back(what);
    if (firewallError) throw PlatformError(*firewallError);
}

std::int16_t SimulatedWindows::FirewallEnabledFlag() {
    FirewallCall("FirewallEnabled");
    return firewallEnabledFlag;
}

namespace {
class SimulatedOpenPort final : public FirewallOpenPort {
public:
    SimulatedOpenPort(SimulatedWindows::OpenPort p, std::vector<std::string>& calls) : p_(p), calls_(calls) {}
    std::int32_t ReadProtocol() override {
        calls_.push_back("ReadProtocol");
        return p_.protocol;
    }
    std::int32_t ReadPort() override {
        calls_.push_back("ReadPort");
        return p_.port;
    }

private:
    SimulatedWindows::OpenPort p_;
    std::vector<std::string>& calls_;
};
}  // namespace

void SimulatedWindows::VisitGloballyOpenPorts(const std::function<void(FirewallOpenPort&)>& visit) {
    FirewallCall("OpenPorts");
    if (openPortsError) throw PlatformError(*openPortsError);
    for (const auto& p : openPorts) {
        SimulatedOpenPort entry(p, calls);
        visit(entry);
    }
}

void SimulatedWindows::AddGloballyOpenPort(const NewFirewallPort& entry) {
    FirewallCall("AddPort");
    addedPorts.push_back(entry);
    openPorts.push_back({entry.Protocol, entry.Port});
}

void SimulatedWindows::SetRawResource(const std::string& name, std::vector<std::uint8_t> bytes) {
    rawResources_[Fold(name)] = std::move(bytes);
}

std::vector<std::uint8_t> SimulatedWindows::RawData(const std::string& name) {
    auto it = rawResources_.find(Fold(name));
    if (it == rawResources_.end())
        throw PlatformError("Nie można odnaleźć określonej nazwy zasobu w pliku obrazu.", 1814);
    return it->second;
}

void SimulatedWindows::Show(const std::string& text, bool showProgress) {
    calls.push_back("ShowWaiting " + text);
    waitingShown = true;
    waitingCancellable = false;
    waitingCancelPressed = false;
    waitingText = text;
    waitingProgressVisible = showProgress;
    waitingPosition = 0;
    hourglassCursor = true;
    ++waitingShowCount;
}

void SimulatedWindows::SetProgress(int position) {
    calls.push_back("SetWaitingProgress " + std::to_string(position));
    waitingPosition = position < 0 ? 0 : position > 100 ? 100 : position;
}

void SimulatedWindows::Hide() {
    calls.push_back("HideWaiting");
    if (!waitingShown) return;
    waitingShown = false;
    hourglassCursor = false;
}
