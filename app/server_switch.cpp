// Making one server the active one: services, applications, folders.
#include <algorithm>
#include <stdexcept>

#include "app/server_switch.h"
#include "common/letter_case.h"
#include "common/paths.h"
#include "installer/uWaiting.h"
#include "server/folder_writers.h"
#include "view/questions.h"

namespace {
constexpr std::uint32_t PlatformWin32Nt = 2;
constexpr const char* ServerChanged = "Aktywny serwer został zmieniony";
const char* const AllServices[] = {"InterBaseGuardian", "InterBaseServer", "FirebirdGuardianDefaultInstance",
                                   "FirebirdServerDefaultInstance"};
constexpr const char* HeldOpenAdvice =
    "Poprzednia usługa o tej nazwie jest oznaczona do usunięcia, ale wciąż otwiera ją inny program "
    "(zwykle konsola Usługi).\rNależy zamknąć ten program i ponownie uruchomić konfigurację.";
constexpr const char* NothingChanged = "Żadna usługa nie została zatrzymana ani usunięta.";

// A switch that did not happen: its text names the service and the reason,
// and the application's error box shows it.
class ServerSwitchFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const char* StateName(ServiceState state) {
    switch (state) {
    case ServiceState::Stopped: return "zatrzymana";
    case ServiceState::StartPending: return "uruchamianie";
    case ServiceState::StopPending: return "zatrzymywanie";
    case ServiceState::Running: return "uruchomiona";
    case ServiceState::ContinuePending: return "wznawianie";
    case ServiceState::PausePending: return "wstrzymywanie";
    case ServiceState::Paused: return "wstrzymana";
    }
    return "nieznany";
}

std::string WithoutTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string Folded(const std::string& path) { return AsciiLowered(WithoutTrailingBackslashes(path)); }

// True when `inner` is `outer` itself or lies somewhere inside it.
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    const std::string i = Folded(inner), o = Folded(outer);
    return !o.empty() && (i == o || i.starts_with(o + "\\"));
}

std::string GuardianServiceName(const std::string& Letter) {
    return Letter == "F" ? "FirebirdGuardianDefaultInstance" : "InterBaseGuardian";
}

// A folder's text with its backslash, an empty one left empty.
std::string FolderPrefix(const std::string& folder) { return folder.empty() ? folder : WithTrailingBackslash(folder); }
}  // namespace

ServerSwitch::ServerSwitch(Platform& platform, TSerwerInfo& info, PortListenerWatch& listeners)
    : platform_(platform), info_(info), listeners_(listeners) {}

bool ServerSwitch::ConfirmServerClose(const std::string& serverName) {
    return Ask(platform_.messages, Question::CloseRunningServer, {serverName}) == mb::IdYes;
}

bool ServerSwitch::Switch(TServerKind target, const std::string& folder, bool createServices) {
    if (info_.IsInterBaseRunning() && !ConfirmServerClose("Interbase")) return false;
    if (info_.IsFirebirdRunning() && !ConfirmServerClose("Firebird")) return false;
    // What the port showed before, or during, the switch says nothing of after it.
    const ListenerReadingsForgotten forgotten(listeners_);
    WaitingGuard waiting(platform_.waiting, "Trwa przełączanie serwera...", false);
    const std::string letter = target == skFirebird ? "F" : "I";
    const bool withServices = info_.GetPlatformId() == PlatformWin32Nt;
    const ServicePlan plan = withServices ? PlanServices(target, folder) : ServicePlan{};
    // Everything the new services need is checked while the old ones
    // still run: a switch that cannot end well does not begin.
    if (withServices) CheckServicesCanBeMade(folder, plan, createServices);
    info_.SetServerDirectory(target, folder);
    if (withServices)
        SwitchServices(plan, letter, createServices);
    else
        SwitchApplications(target, folder);
    if (target == skFirebird) MoveInterBaseAside(folder);
    return true;
}

// The services the target's own installer would make. A 3.0+ server keeps
// its guardian only when it had one: that kit's installer leaves it out by
// default.
ServicePlan ServerSwitch::PlanServices(TServerKind target, const std::string& folder) {
    if (target != skFirebird) return InterBaseServicePlan(FolderPrefix(folder));
    const FirebirdLayout layout = FirebirdLayoutOf(platform_.files, folder);
    bool guardian = false;
    if (layout.rootFolder() && platform_.files.FileExists(layout.Path(layout.row->serviceGuardian))) {
        try {
            guardian = platform_.services.IsRegistered(FirebirdGuardianService);
        } catch (const PlatformError& e) {
            throw ServerSwitchFailed("Nie można przełączyć serwera.\r" + std::string(e.what()) + "\r" + NothingChanged);
        }
    }
    return FirebirdServicePlan(*layout.row, FolderPrefix(folder), guardian);
}

void ServerSwitch::CheckServicesCanBeMade(const std::string& folder, const ServicePlan& plan, bool CreateServices) {
    if (!CreateServices) return;
    for (const std::string& path : plan.programs)
        if (!platform_.files.FileExists(path))
            throw ServerSwitchFailed("Nie można przełączyć serwera. Brak pliku:\r" + path + "\r" + NothingChanged);
    if (const auto writer = FirstUntrustedWriter(platform_.files, ServerProgramPaths(folder, plan.programs)))
        throw ServerSwitchFailed(UntrustedFolderText(folder, *writer) + "\r" + NothingChanged);
    try {
        platform_.services.OpenWithAllAccess();
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed(std::string("Nie można przełączyć serwera.\r") + e.what() + "\r" + NothingChanged);
    }
    for (const ServiceDefinition& service : plan.services) {
        const std::string& name = service.name;
        bool held = false;
        try {
            // A name marked for deletion earlier comes free when its stopped
            // service is let go; one still running goes once the switch stops it.
            if (!info_.IsServiceMarkedForDeletion(name)) continue;
            const auto status = platform_.services.QueryStatus(name);
            held = (!status || status->state == ServiceState::Stopped) && !info_.WaitForServiceRemoved(name);
        } catch (const PlatformError& e) {
            throw ServerSwitchFailed("Nie można przełączyć serwera.\r" + std::string(e.what()) + "\r" + NothingChanged);
        }
        if (held)
            throw ServerSwitchFailed("Nie można utworzyć usługi " + name +
                                     ".\rUsługa o tej nazwie jest oznaczona do usunięcia, ale wciąż otwiera ją inny "
                                     "program (zwykle konsola Usługi).\rNależy zamknąć ten program i ponownie "
                                     "uruchomić konfigurację.\r" + NothingChanged);
    }
}

// The server services as they are now, for an error that ends the switch
// half-way: which of them it removed and which are still there.
std::string ServerSwitch::ServicesLeft(const std::vector<std::string>& Removed) {
    std::string removed, left;
    for (const char* name : AllServices) {
        const bool marked = std::find(Removed.begin(), Removed.end(), name) != Removed.end();
        const auto status = platform_.services.QueryStatus(name);
        if (!status) {
            if (marked) removed += (removed.empty() ? "" : ", ") + std::string(name);
            continue;
        }
        // Marked, but a program still holds it open: it has not gone yet.
        left += (left.empty() ? "" : ", ") + std::string(name) + " (" + StateName(status->state) +
                (marked ? ", oznaczona do usunięcia)" : ")");
    }
    return "\r" + (removed.empty() ? std::string("Żadna usługa nie została usunięta.") : "Usunięte usługi: " + removed + ".") +
           "\r" + (left.empty() ? std::string("Nie pozostała żadna usługa serwera.") : "Pozostałe usługi: " + left + ".");
}

// Every server service stopped before any is removed: one that will not stop
// ends the switch with nothing removed, and what this step stopped is started
// again, so the workstation keeps the server it had.
void ServerSwitch::StopServerServices() {
    std::vector<std::string> stopped;
    for (const char* service : AllServices) {
        const auto before = platform_.services.QueryStatus(service);
        const auto status = info_.StopServiceAndWaitForStatus(service);
        if (before && before->state == ServiceState::Running) stopped.push_back(service);
        if (!status || status->state == ServiceState::Stopped) continue;
        for (const std::string& name : stopped)
            if (name != service) info_.StartServiceAndWait("", name);
        throw ServerSwitchFailed("Usługa " + std::string(service) + " nie zatrzymała się.\rOstatni odczytany stan: " +
                                 StateName(status->state) + "." + ServicesLeft({}));
    }
}

void ServerSwitch::SwitchServices(const ServicePlan& plan, const std::string& Letter, bool CreateServices) {
    info_.CloseServerApplication(skBoth);
    StopServerServices();
    // A service that does not exist simply makes its removal fail.
    std::vector<std::string> removed;
    for (const char* service : AllServices)
        if (info_.RemoveService("", service)) removed.push_back(service);
    if (!CreateServices) return;
    try {
        MakeAndStartServices(plan, Letter);
    } catch (const std::exception& e) {
        throw ServerSwitchFailed(e.what() + ServicesLeft(removed));
    }
    platform_.messages.Show(ServerChanged, "Informacja", mb::OK);
}

// Creating and starting the new server's services must succeed, and the
// server must run, or the switch ends with the reason.
void ServerSwitch::MakeAndStartServices(const ServicePlan& plan, const std::string& Letter) {
    const ServiceDefinition& server = plan.services.back();
    if (plan.services.size() > 1) {
        const ServiceDefinition& guardian = plan.services.front();
        // A name still taken is tried first: its refusal then leaves no guardian
        // behind without its server.
        const bool serverFirst = WaitForServiceName(guardian.name) && !WaitForServiceName(server.name);
        if (serverFirst) CreateServerService(server);
        CreateServerService(guardian);
        if (!serverFirst) CreateServerService(server);
    } else {
        WaitForServiceName(server.name);
        CreateServerService(server);
    }
    StartGuardianService(plan.started);
    if (plan.guarded) WaitForGuardedServerToRun(Letter);
}

void ServerSwitch::WaitForGuardedServerToRun(const std::string& Letter) {
    const std::string guardian = GuardianServiceName(Letter);
    const bool firebird = Letter == "F";
    const GuardedServerStart outcome =
        firebird ? info_.WaitForFirebirdServerStart()
                 : WaitForGuardedServer(platform_.services, platform_.system, platform_.pump, guardian,
                                        [this] { return info_.IsInterBaseRunning(); });
    const std::string serverName = firebird ? "Firebird" : "InterBase";
    if (outcome == GuardedServerStart::TimedOut)
        throw ServerSwitchFailed("Usługa " + guardian + " działa, ale serwer " + serverName +
                                 " nie uruchomił się w ciągu 30 s.");
    if (outcome == GuardedServerStart::GuardianNotRunning)
        throw ServerSwitchFailed("Usługa " + guardian + " zatrzymała się, zanim serwer " + serverName +
                                 " został uruchomiony.");
}

// A service just removed keeps its name until it has stopped and the last
// program holding it has let it go; true when it went in time.
bool ServerSwitch::WaitForServiceName(const std::string& Name) {
    try {
        return info_.WaitForServiceRemoved(Name);
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed("Nie można utworzyć usługi " + Name + ".\r" + e.what());
    }
}

void ServerSwitch::CreateServerService(const ServiceDefinition& service) {
    const std::string& Name = service.name;
    try {
        info_.InstallServiceOrRaise(service);
    } catch (const ServiceMarkedForDeletion& e) {
        throw ServerSwitchFailed("Nie można utworzyć usługi " + Name + ".\r" + e.what() + "\r" + HeldOpenAdvice);
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed("Nie można utworzyć usługi " + Name + ".\r" + e.what());
    }
}

void ServerSwitch::StartGuardianService(const std::string& Name) {
    std::optional<ServiceStatus> status;
    try {
        status = info_.StartServiceOrRaise(Name);
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed("Nie można uruchomić usługi " + Name + ".\r" + e.what());
    }
    if (!status) throw ServerSwitchFailed("Usługa " + Name + " nie została uruchomiona.\rNie można odczytać jej stanu.");
    if (status->state != ServiceState::Running)
        throw ServerSwitchFailed("Usługa " + Name + " nie została uruchomiona.\rOstatni odczytany stan: " +
                                 StateName(status->state) + ".");
}

// Systems without services run the servers as applications.
void ServerSwitch::SwitchApplications(TServerKind Target, const std::string& folder) {
    info_.CloseServerApplication(skBoth);
    info_.StartServerApplication(Target, FolderPrefix(folder));
    const bool running = Target == skFirebird ? info_.IsFirebirdRunning() : info_.IsInterBaseRunning();
    if (running) platform_.messages.Show(ServerChanged, "Informacja", mb::IconInformation);
}

void ServerSwitch::MoveInterBaseAside(const std::string& folder) {
    const std::string directory = WithoutTrailingBackslashes(info_.GetServerDirectory(skInterBase));
    if (directory.empty() || !platform_.files.DirectoryExists(directory)) return;
    // A registry that names the new server's own folder (or one around it) as
    // InterBase's must not take the server just set up away with it, however
    // either is written.
    FileSystem& files = platform_.files;
    if (IsSameOrInside(files.FullLongPath(folder), files.FullLongPath(directory))) return;
    RenameDirectoryAside(directory);
}

void ServerSwitch::RenameDirectoryAside(const std::string& Directory) {
    FileSystem& files = platform_.files;
    if (!files.DirectoryExists(Directory)) return;
    std::string candidate = Directory + "_";
    for (int counter = 1; files.DirectoryExists(candidate); ++counter)
        candidate = Directory + "_" + std::to_string(counter);
    // A folder in use stays where it is; the diagnosis shows the outcome.
    files.RenameDirectory(Directory, candidate);
}
