#include "runs/program.h"

#include "app/uMain.h"
#include "common/letter_case.h"

StartMode StartModeFor(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return StartMode::Interactive;
    const std::string& a = arguments.front();
    if (a.size() != 5 || (a[0] != '-' && a[0] != '/')) return StartMode::ExitAtOnce;
    return EqualIgnoringAsciiCase(a.substr(1), "AUTO") ? StartMode::Automatic : StartMode::ExitAtOnce;
}

int RunAutomatic(TfrmMain& form, MessageBoxes&) {
    try {
        form.FormShow();
        // The configuration runs even when the rights check in FormShow failed.
        form.btnZatwierdzClick();
        return 0;
    } catch (const std::exception& e) {
        // No timer runs in this way, so no diagnosis can start inside this box.
        form.ShowHandlerError(e);
        return 1;
    }
}
