// The simulated Windows's writing side: services, registry writes, folder
// moves, processes and server windows.
#include <algorithm>

#include "platform/errors.h"
#include "tests/support/simulated_windows.h"

void SimulatedWindows::SetServiceState(const std::string& name, ServiceStatus status) {
    services[name] = status;
    if (status.state == ServiceState::Stopped && !servicesHeldOpen.count(name) &&
        servicesMarkedForDeletion.erase(name)) {
        services.erase(name);
        serviceConfigs.erase(name);
        pendingStatuses_.erase(name);
    }
}

namespace {
const std::string AccessDenied = "Odmowa dostępu.";
const std::string NoSuchService = "Określona usługa nie istnieje jako zainstalowana usługa.";
const std::string MarkedForDeletion = "Określona usługa została oznaczona do usunięcia.";
}  // namespace

void SimulatedWindows::Create(const ServiceDefinition& d) {
    calls.push_back("CreateService " + d.name + " " + d.commandLine);
    if (!serviceManagerReachable) throw PlatformError(AccessDenied, 5);
    if (servicesMarkedForDeletion.count(d.name)) throw ServiceMarkedForDeletion(MarkedForDeletion, 1072);
    if (services.count(d.name)) throw PlatformError("Określona usługa już istnieje.", 1073);
    services[d.name] = ServiceStatus{ServiceState::Stopped, 0, 0};
    serviceConfigs[d.name] = ServiceConfig{d.displayName, d.commandLine, d.startType, d.serviceType};
}

bool SimulatedWindows::Delete(const std::string& name) {
    calls.push_back("DeleteService " + name);
    if (!serviceManagerReachable || !services.count(name) || servicesMarkedForDeletion.count(name)) return false;
    servicesMarkedForDeletion.insert(name);
    if (services[name].state == ServiceState::Stopped) SetServiceState(name, services[name]);
    return true;
}

bool SimulatedWindows::IsRegistered(const std::string& name) {
    calls.push_back("IsRegistered " + name);
    if (!serviceManagerReachable) throw PlatformError(AccessDenied, 5);
    return services.count(name) > 0;
}

bool SimulatedWindows::IsMarkedForDeletion(const std::string& name) {
    calls.push_back("IsMarkedForDeletion " + name);
    if (!serviceManagerReachable) throw PlatformError(AccessDenied, 5);
    return services.count(name) > 0 && servicesMarkedForDeletion.count(name) > 0;
}

void SimulatedWindows::Start(const std::string& name) {
    calls.push_back("StartService " + name);
    if (!serviceManagerReachable) throw PlatformError(AccessDenied, 5);
    if (!services.count(name)) throw PlatformError(NoSuchService, 1060);
    if (servicesMarkedForDeletion.count(name)) throw ServiceMarkedForDeletion(MarkedForDeletion, 1072);
    if (services[name].state != ServiceState::Stopped)
        throw PlatformError("Jedno wystąpienie usługi jest już uruchomione.", 1056);
    if (auto refused = refusedStarts.find(name); refused != refusedStarts.end())
        throw PlatformError(refused->second, 1053);
    auto script = startScripts.find(name);
    if (script == startScripts.end() || script->second.empty()) {
        SetServiceState(name, {ServiceState::Running, 0, 0});
        pendingStatuses_.erase(name);
    } else {
        SetServiceState(name, script->second.front());
        pendingStatuses_[name].assign(script->second.begin(), script->second.end());
    }
    auto also = serviceStartsAlso.find(name);
    if (also != serviceStartsAlso.end() && services.count(also->second) &&
        services[also->second].state == ServiceState::Stopped)
        SetServiceState(also->second, {ServiceState::Running, 0, 0});
    if (afterServiceStart) afterServiceStart(name);
}

bool SimulatedWindows::RequestStop(const std::string& name) {
    calls.push_back("StopService " + name);
    if (!serviceManagerReachable || !services.count(name)) return false;
    // Stopping already, or stopped: the control is refused.
    const ServiceState state = services[name].state;
    if (state == ServiceState::Stopped || state == ServiceState::StopPending) return false;
    BeginStop(name);
    auto also = serviceStopsAlso.find(name);
    if (also != serviceStopsAlso.end() && services.count(also->second) &&
        services[also->second].state == ServiceState::Running)
        BeginStop(also->second);
    return true;
}

void SimulatedWindows::BeginStop(const std::string& name) {
    auto script = stopScripts.find(name);
    if (auto delay = stopDelays.find(name); delay != stopDelays.end()) {
        pendingStatuses_.erase(name);
        stopsAt_[name] = Now() + delay->second;
        SetServiceState(name, {ServiceState::StopPending, 0, 0});
    } else if (script == stopScripts.end() || script->second.empty()) {
        pendingStatuses_.erase(name);
        SetServiceState(name, {ServiceState::Stopped, 0, 0});
    } else {
        pendingStatuses_[name].assign(script->second.begin(), script->second.end());
        SetServiceState(name, script->second.front());
    }
}

void SimulatedWindows::PostClose(const std::string& className, const std::string& title) {
    calls.push_back("PostClose " + className + " " + title);
    topLevelWindows.erase({className, title});
}

bool SimulatedWindows::RegistryKeyPresent(RootKey root, const std::string& key) const {
    return registry_.count({root, Fold(key)}) > 0;
}

bool SimulatedWindows::KeyExists(RootKey root, const std::string& key) {
    calls.push_back("KeyExists " + key);
    return RegistryKeyPresent(root, key);
}

void SimulatedWindows::WriteString(RootKey root, const std::string& key, const std::string& valueName,
                                   const std::string& value) {
    calls.push_back("WriteString " + key + " " + valueName + " " + value);
    auto refused = refusedRegistryWrites.find(Fold(key));
    if (refused != refusedRegistryWrites.end()) throw PlatformError(refused->second, 5);
    SetRegistryString(root, key, valueName, value);
}

bool SimulatedWindows::RenameDirectory(const std::string& from, const std::string& to) {
    calls.push_back("RenameDirectory " + from + " " + to);
    const std::string f = Fold(from), t = Fold(to);
    if (!directories_.count(f) || directories_.count(t) || files_.count(t) || directoriesInUse.count(f))
        return false;
    const auto moved = [&](const std::string& path) {
        return path == f || path.starts_with(f + "\\") ? t + path.substr(f.size()) : path;
    };
    std::set<std::string> directories;
    for (const auto& d : directories_) directories.insert(moved(d));
    directories_ = std::move(directories);
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (auto& [path, bytes] : files_) files[moved(path)] = std::move(bytes);
    files_ = std::move(files);
    std::map<std::string, VersionFixture> versions;
    for (auto& [path, fixture] : versions_) versions[moved(path)] = std::move(fixture);
    versions_ = std::move(versions);
    return true;
}

bool SimulatedWindows::Launch(const std::string& commandLine) {
    calls.push_back("StartProcess " + commandLine);
    if (processCreationRefused) return false;
    startedProcesses.push_back(commandLine);
    if (commandLine.starts_with("\"")) {
        const auto path = Fold(commandLine.substr(1, commandLine.find('"', 1) - 1));
        for (const auto& [program, window] : windowOfProgram)
            if (Fold(program) == path) topLevelWindows.insert(window);
    }
    return true;
}
