// The main button: bring the workstation to a running Firebird and a
// stopped InterBase, asking first.
#include "app/uMain.h"

#include <algorithm>

#include "diagnosis/legacy_clients_finding.h"
#include "app/legacy_clients_opening.h"
#include "installer/installer.h"
#include "server/firebird_conf.h"
#include "server/firebird_layout.h"
#include "view/application_error.h"
#include "view/questions.h"


void TfrmMain::btnZatwierdzClick() {
    if (LastVerdictOk()) {
        platform_.messages.Show("Serwer jest prawidłowo skonfigurowany.", "Informacja", mb::IconInformation);
        return;
    }
    const ChangeScope change(*this);
    if (!change) return;
    cbSerwer.ItemIndex = 1;
    const auto ask = [this](Question question) { return Ask(platform_.messages, question) == mb::IdYes; };
    // The server its services would run, in either layout: bin\FBServer.EXE up to 2.5, firebird.exe from 3.0 on.
    const auto firebirdInstalled = [this] {
        const std::string folder = AddTrailingBackslash(FSerwerInfo->GetServerDirectory(skFirebird));
        return platform_.files.FileExists(folder + BinFolderLayout().server) ||
               (!folder.empty() && platform_.files.FileExists(folder + RootFolderLayout().server));
    };
    if (FSerwerInfo->IsInterBaseRunning()) {
        if (firebirdInstalled()) {
            if (ask(Question::StopInterBase)) SwitchServer(true);
        } else if (ask(Question::StopInterBaseAndInstall)) {
            SwitchAndInstall();
        }
        RefreshStatus();
    } else if (!FSerwerInfo->IsFirebirdRunning()) {
        if (firebirdInstalled()) {
            if (ask(Question::StartFirebird)) SwitchServer(true);
        } else if (ask(Question::InstallFirebird)) {
            SwitchAndInstall();
        }
    }
    OfferServerToLegacyClients();
}

// Asked last and on its own: what it changes weakens the server's security,
// so it is never part of the other answers, and its default is No.
void TfrmMain::OfferServerToLegacyClients() {
    if (!FLastDiagnosis) return;
    const std::vector<Finding>& findings = FLastDiagnosis->findings;
    if (std::none_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.code == FindingCode::FirebirdRefusesOlderClients; }))
        return;
    // A refusal by a server whose firebird.conf was not read is nothing this can open.
    const DiagnosisFacts facts = FLastDiagnosis->facts;
    if (!facts.firebirdConf.settings || facts.firebirdConf.path.empty()) return;
    std::string lines;
    for (const fbconf::Change& c : fbconf::ChangesForLegacyClients(SettingsForLegacyClients(facts)))
        lines += (lines.empty() ? "" : "; ") + fbconf::LineText(c);
    const std::string action =
        (lines.empty() ? "uruchomi ponownie serwer, który nie odczytał jeszcze ustawień z pliku " +
                             facts.firebirdConf.path
                       : "w pliku " + facts.firebirdConf.path + " ustawi " + lines +
                             " (kopię pliku zapisze obok niego) i uruchomi serwer ponownie") +
        " (programy połączone z serwerem zostaną rozłączone).";
    if (Ask(platform_.messages, Question::OpenToLegacyClients, {LegacyClientsServerName(facts), action}) != mb::IdYes)
        return;
    const ChangeScope change(*this);
    if (!change) return;
    LegacyClientsOpened opened;
    {
        // The server is restarted: what it answered before counts no more.
        std::optional<ServerAnswersForgotten> answersForgotten;
        if (FAnswerWatch) answersForgotten.emplace(*FAnswerWatch);
        try {
            opened = LegacyClientsOpening(platform_, *FSerwerInfo, LocalServerAsker(platform_)).Open(facts);
        } catch (const LegacyClientsOpeningFailed& e) {
            ShowApplicationError(platform_.messages, e);
            RefreshStatus();
            return;
        }
    }
    platform_.messages.Show(LegacyClientsOpenedText(opened, FSerwerInfo->GetServerDirectory(skFirebird)),
                            "Informacja", mb::IconInformation);
    RefreshStatus();
}

// The installer runs even when a warning of the switch was declined. In the
// window and -AUTO a person answers each step in the old order; unattended,
// nothing changes until an installer that may start is held.
void TfrmMain::SwitchAndInstall() {
    if (!InstallerBeforeSwitch) {
        SwitchServer(false);
        rUtlClick();
        return;
    }
    const ChangeScope change(*this);
    if (!change) return;
    std::unique_ptr<HeldFile> installer = installer_.ObtainInstaller();
    if (!installer)
        throw InstallerError(
            "Nie ma sprawdzonego instalatora serwera Firebird: serwer InterBase pozostaje bez zmian.");
    SwitchServer(false);
    installer->Start(UnattendedSwitches.empty() ? std::string(InstallerSwitches) : UnattendedSwitches);
    RefreshStatus();
}
