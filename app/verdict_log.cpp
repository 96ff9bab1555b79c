#include "app/verdict_log.h"

#include "app/uMain.h"

void VerdictLog::Observe(const TfrmMain& form) {
    if (last_ == form.lKom.Caption) return;
    WriteNow(form, last_ ? "Zmiana werdyktu diagnozy" : "Pierwsza diagnoza");
}

void VerdictLog::WriteNow(const TfrmMain& form, const std::string& label) {
    last_ = form.lKom.Caption;
    std::string findings;
    for (const std::string& line : form.mKomunikaty.Lines) findings += (findings.empty() ? "" : " | ") + line;
    log_.Write(label + ": " + form.lKom.Caption + "; opis: " + (findings.empty() ? "(brak)" : findings));
}
