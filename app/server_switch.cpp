// Making one server the active one: services, applications, folders.
#include <stdexcept>

#include "app/uMain.h"
#include "common/paths.h"
#include "installer/uWaiting.h"

namespace {
constexpr std::uint32_t PlatformWin32Nt = 2;
constexpr std::uint32_t AutoStart = 2;
constexpr std::uint32_t DemandStart = 3;
constexpr const char* ServerChanged = "Aktywny serwer został zmieniony";
const char* const AllServices[] = {"InterBaseGuardian", "InterBaseServer", "FirebirdGuardianDefaultInstance",
                                   "FirebirdServerDefaultInstance"};
constexpr const char* HeldOpenAdvice =
    "Poprzednia usługa o tej nazwie jest oznaczona do usunięcia, ale wciąż otwiera ją inny program "
    "(zwykle konsola Usługi).\rNależy zamknąć ten program i ponownie uruchomić konfigurację.";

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

std::string Folded(const std::string& path) {
    std::string out = WithoutTrailingBackslashes(path);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// True when `inner` is `outer` itself or lies somewhere inside it.
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    const std::string i = Folded(inner), o = Folded(outer);
    return !o.empty() && (i == o || i.starts_with(o + "\\"));
}
}  // namespace

bool TfrmMain::ConfirmServerClose(const std::string& serverName) {
    const std::string text = "Upewnij się, że żaden program nie korzysta z serwera " + serverName +
                             ".\rNastąpi bowiem TERAZ jego zamknięcie i należy ZAMKNĄĆ wszystkie programy\r"
                             "korzystające z tego serwera.\rCzy kontynuować zamknięcie serwera " +
                             serverName + "?";
    return platform_.messages.Show(text, "Uwaga", mb::YesNo | mb::IconWarning) == mb::IdYes;
}

bool TfrmMain::SwitchServer(bool CreateServices) {
    if (FSerwerInfo->IsInterBaseRunning() && !ConfirmServerClose("Interbase")) return false;
    if (FSerwerInfo->IsFirebirdRunning() && !ConfirmServerClose("Firebird")) return false;
    {
        // What the port showed before, or during, the switch says nothing of after it.
        const ListenerReadingsForgotten forgotten(*FListenerWatch);
        WaitingGuard waiting(platform_.waiting, "Trwa przełączanie serwera...", false);
        const TServerKind target = cbSerwer.ItemIndex == 0 ? skInterBase : skFirebird;
        FSerwerInfo->SetServerDirectory(target, edPath.Text);
        if (FSerwerInfo->GetPlatformId() == PlatformWin32Nt)
            SwitchServices(target == skFirebird ? "F" : "I", CreateServices);
        else
            SwitchApplications(target);
        if (target == skFirebird) MoveInterBaseAside();
    }
    if (!CheckClientVersion(skFirebird, "F", false) &&
        platform_.files.FileExists(WithTrailingBackslash(edPath.Text) + "bin\\fbclient.dll")) {
        btnCopyClick();
        RefreshStatus();
    }
    return true;
}

// The results of stopping and removing are not examined: a service that does
// not exist simply makes its call fail. Creating and starting the new
// server's services must succeed, or the switch ends with the reason.
void TfrmMain::SwitchServices(const std::string& Letter, bool CreateServices) {
    FSerwerInfo->CloseServerApplication(skBoth);
    for (const char* service : AllServices) FSerwerInfo->StopServiceAndWait("", service);
    for (const char* service : AllServices) FSerwerInfo->RemoveService("", service);
    if (!CreateServices) return;
    const bool firebird = Letter == "F";
    const std::string guardian = firebird ? "FirebirdGuardianDefaultInstance" : "InterBaseGuardian";
    const std::string server = firebird ? "FirebirdServerDefaultInstance" : "InterBaseServer";
    std::string bin = "\"";
    bin += AddTrailingBackslash(edPath.Text) + "Bin\\" + Letter;
    const std::string guardianLine = bin + "BGuard.EXE\" -s", serverLine = bin + "BServer.EXE\" -s -g";
    // A name still taken is tried first: its refusal then leaves no guardian
    // behind without its server.
    const bool serverFirst = WaitForServiceName(guardian) && !WaitForServiceName(server);
    if (serverFirst) CreateServerService(server, serverLine, DemandStart);
    CreateServerService(guardian, guardianLine, AutoStart);
    if (!serverFirst) CreateServerService(server, serverLine, DemandStart);
    StartGuardianService(guardian);
    platform_.messages.Show(ServerChanged, "Informacja", mb::OK);
}

// A service just removed keeps its name until it has stopped and the last
// program holding it has let it go; true when it went in time.
bool TfrmMain::WaitForServiceName(const std::string& Name) {
    try {
        return FSerwerInfo->WaitForServiceRemoved(Name);
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed("Nie można utworzyć usługi " + Name + ".\r" + e.what());
    }
}

void TfrmMain::CreateServerService(const std::string& Name, const std::string& CommandLine,
                                   std::uint32_t StartType) {
    try {
        FSerwerInfo->InstallServiceOrRaise(Name, Name, CommandLine, StartType);
    } catch (const ServiceMarkedForDeletion& e) {
        throw ServerSwitchFailed("Nie można utworzyć usługi " + Name + ".\r" + e.what() + "\r" + HeldOpenAdvice);
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed("Nie można utworzyć usługi " + Name + ".\r" + e.what());
    }
}

void TfrmMain::StartGuardianService(const std::string& Name) {
    std::optional<ServiceStatus> status;
    try {
        status = FSerwerInfo->StartServiceOrRaise(Name);
    } catch (const PlatformError& e) {
        throw ServerSwitchFailed("Nie można uruchomić usługi " + Name + ".\r" + e.what());
    }
    if (!status) throw ServerSwitchFailed("Usługa " + Name + " nie została uruchomiona.\rNie można odczytać jej stanu.");
    if (status->state != ServiceState::Running)
        throw ServerSwitchFailed("Usługa " + Name + " nie została uruchomiona.\rOstatni odczytany stan: " +
                                 StateName(status->state) + ".");
}

// Systems without services run the servers as applications.
void TfrmMain::SwitchApplications(TServerKind Target) {
    FSerwerInfo->CloseServerApplication(skBoth);
    FSerwerInfo->StartServerApplication(Target, AddTrailingBackslash(edPath.Text));
    const bool running = Target == skFirebird ? FSerwerInfo->IsFirebirdRunning() : FSerwerInfo->IsInterBaseRunning();
    if (running) platform_.messages.Show(ServerChanged, "Informacja", mb::IconInformation);
}

void TfrmMain::MoveInterBaseAside() {
    const std::string directory = WithoutTrailingBackslashes(FSerwerInfo->GetServerDirectory(skInterBase));
    if (directory.empty() || !platform_.files.DirectoryExists(directory)) return;
    // A registry that names the new server's own folder (or one around it) as
    // InterBase's must not take the server just set up away with it, however
    // either is written.
    FileSystem& files = platform_.files;
    if (IsSameOrInside(files.FullLongPath(edPath.Text), files.FullLongPath(directory))) return;
    RenameDirectoryAside(directory);
}

void TfrmMain::RenameDirectoryAside(const std::string& Directory) {
    FileSystem& files = platform_.files;
    if (!files.DirectoryExists(Directory)) return;
    std::string candidate = Directory + "_";
    for (int counter = 1; files.DirectoryExists(candidate); ++counter)
        candidate = Directory + "_" + std::to_string(counter);
    // A folder in use stays where it is; the diagnosis shows the outcome.
    files.RenameDirectory(Directory, candidate);
}
