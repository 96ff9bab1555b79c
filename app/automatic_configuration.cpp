// The main button: bring the workstation to a running Firebird and a
// stopped InterBase, asking first.
#include "app/uMain.h"

namespace {
constexpr const char* StopInterBase =
    "Na komputerze wykryto działający serwer Interbase.\rProgram dokona próby zatrzymania.\rCzy kontynuować?";
constexpr const char* StopInterBaseAndInstall =
    "Na komputerze wykryto działający serwer Interbase i brak zainstalowanego serwera Firebird.\r"
    "Program dokona próby zatrzymania serwera Interbase i instalacji Firebird.\rCzy kontynuować?";
constexpr const char* StartFirebird =
    "Należy uruchomić serwer Firebird.\rProgram dokona próby uruchomienia.\rCzy kontynuować?";
constexpr const char* InstallFirebird = "Program zainstaluje serwer Firebird.\rCzy kontynuować?";
}  // namespace

void TfrmMain::btnZatwierdzClick() {
    if (lKom.Caption == "OK") {
        platform_.messages.Show("Serwer jest prawidłowo skonfigurowany.", "Informacja", mb::IconInformation);
        return;
    }
    const ChangeScope change(*this);
    if (!change) return;
    cbSerwer.ItemIndex = 1;
    const auto ask = [this](const char* question) {
        return platform_.messages.Show(question, "Pytanie", mb::YesNo | mb::IconQuestion) == mb::IdYes;
    };
    const auto firebirdInstalled = [this] {
        return platform_.files.FileExists(AddTrailingBackslash(FSerwerInfo->GetServerDirectory(skFirebird)) +
                                          "bin\\FBServer.EXE");
    };
    if (FSerwerInfo->IsInterBaseRunning()) {
        if (firebirdInstalled()) {
            if (ask(StopInterBase)) SwitchServer(true);
        } else if (ask(StopInterBaseAndInstall)) {
            // The installer runs even when a warning of the switch was declined.
            SwitchServer(false);
            rUtlClick();
        }
        RefreshStatus();
    } else if (!FSerwerInfo->IsFirebirdRunning()) {
        if (firebirdInstalled()) {
            if (ask(StartFirebird)) SwitchServer(true);
        } else if (ask(InstallFirebird)) {
            SwitchServer(false);
            rUtlClick();
        }
    }
}
