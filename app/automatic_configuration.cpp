// The main button: bring the workstation to a running Firebird and a
// stopped InterBase, asking first.
#include "app/uMain.h"
#include "server/firebird_layout.h"
#include "installer/installer.h"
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
