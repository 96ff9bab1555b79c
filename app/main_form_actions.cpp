// The handlers that change the workstation: each takes the machine's lock,
// lets its operation do the work and shows the outcome with a new diagnosis.
#include "app/uMain.h"
#include "common/paths.h"
#include "installer/installer.h"
#include "server/firebird_layout.h"

bool TfrmMain::SwitchServer(bool CreateServices) {
    const TServerKind target = cbSerwer.ItemIndex == 0 ? skInterBase : skFirebird;
    // Whatever answered on the port before or during the switch is not the server after it.
    std::optional<ServerAnswersForgotten> answersForgotten;
    if (FAnswerWatch) answersForgotten.emplace(*FAnswerWatch);
    if (!FSwitch->Switch(target, edPath.Text, CreateServices)) return false;
    if (!FirebirdClientMatches() &&
        platform_.files.FileExists(FClientLibrary->SourceFor(WithTrailingBackslash(edPath.Text)))) {
        btnCopyClick();
        RefreshStatus();
    }
    return true;
}

// Read again after the switch: the switch has just changed what runs.
bool TfrmMain::FirebirdClientMatches() {
    const auto versions = FReader->ClientVersions(edPath.Text, skFirebird, "F");
    return versions && versions->server == versions->library;
}

void TfrmMain::btnCopyClick() {
    const ChangeScope change(*this);
    if (!change) return;
    if (FClientLibrary->CopyFromServerFolder(edPath.Text)) RefreshStatus();
}

void TfrmMain::btnPortClick() {
    if (firewallPort_.IsOpen()) return;
    const ChangeScope change(*this);
    if (!change) return;
    firewallPort_.Open();
    RefreshStatus();
}

void TfrmMain::rUtlClick() {
    const ChangeScope change(*this);
    if (!change) return;
    RefuseInstallerOverNewerServer();
    installer_.rUtlClick();
}

// The kit installs Firebird 2.5.1: over a 3.0+ server, in its folder or as a
// repair, it would take the place of the newer server's services and client
// library. Whichever way the link is reached, it refuses and says why.
void TfrmMain::RefuseInstallerOverNewerServer() {
    const std::string folder = FSerwerInfo->GetServerDirectory(skFirebird);
    if (folder.empty()) return;
    const FirebirdLayout layout = FirebirdLayoutOf(platform_.files, folder);
    if (!layout.rootFolder()) return;
    const std::string version = FSerwerInfo->GetFileVersionString(layout.serverExecutable, true);
    const std::string generation = GenerationText(version);
    throw InstallerError("Nie uruchomiono instalatora serwera Firebird 2.5.1: na komputerze jest zainstalowany nowszy "
                         "serwer " + (generation.empty() ? std::string("Firebird (3.0 lub nowszy)") : generation) +
                         (version.empty() ? "" : " (wersja " + version + ")") + " w katalogu " + folder +
                         ".\rStarsza wersja zainstalowana na nim zastąpiłaby jego usługi i bibliotekę klienta. "
                         "Serwer należy uruchomić przyciskiem \"Automatyczna konfiguracja serwera Firebird\", "
                         "a nie instalować ponownie.");
}
