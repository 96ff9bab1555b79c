// The main button: bring the workstation to a running Firebird and a
// stopped InterBase, asking first.
#include "app/uMain.h"

#include "app/legacy_clients_opening.h"
#include "app/main_button_plan.h"
#include "installer/installer.h"
#include "view/application_error.h"
#include "view/questions.h"

void TfrmMain::btnZatwierdzClick() {
    const MainButtonPlan plan = PlanForClick();
    if (plan.alreadyConfigured) {
        platform_.messages.Show("Serwer jest prawidłowo skonfigurowany.", "Informacja", mb::IconInformation);
        return;
    }
    const ChangeScope change(*this);
    if (!change) return;
    cbSerwer.ItemIndex = 1;
    if (plan.question && Ask(platform_.messages, *plan.question) == mb::IdYes) {
        if (plan.onYes == MainButtonChange::SwitchCreatingServices) SwitchServer(true);
        if (plan.onYes == MainButtonChange::SwitchAndInstall) SwitchAndInstall();
    }
    if (plan.diagnoseAfter) RefreshStatus();
    OfferServerToLegacyClients();
}

// From the last diagnosis, which the window shows. With none yet, or when an
// action of the program may have changed the workstation since (one that
// failed half-way leaves no diagnosis after it), the facts are read as they
// are now; the verdict of the last diagnosis still says when all is well.
MainButtonPlan TfrmMain::PlanForClick() {
    if (FLastDiagnosis && (!FChangedSinceDiagnosis || LastVerdictOk())) return PlanMainButton(*FLastDiagnosis);
    return PlanMainButton(FactsNow());
}

DiagnosisFacts TfrmMain::FactsNow() {
    const TSerwerInfo::OnePass pass(*FSerwerInfo);
    return FReader->Read(edPath.Text, cbSerwer.ItemIndex);
}

// Asked last and on its own: what it changes weakens the server's security,
// so it is never part of the other answers, and its default is No.
void TfrmMain::OfferServerToLegacyClients() {
    if (!FLastDiagnosis) return;
    const std::optional<LegacyClientsOffer> offer = PlanLegacyClientsOffer(*FLastDiagnosis);
    if (!offer) return;
    // A diagnosis while the question waits must not change what a Yes opens.
    const DiagnosisFacts facts = FLastDiagnosis->facts;
    if (Ask(platform_.messages, Question::OpenToLegacyClients, {offer->serverName, offer->action}) != mb::IdYes)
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
    installer->Start(installer_.UnattendedSwitches.empty() ? std::string(InstallerSwitches)
                                                       : installer_.UnattendedSwitches);
    RefreshStatus();
}
