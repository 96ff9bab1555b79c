#include "app/verdict_log.h"

#include "app/uMain.h"

namespace {
std::string VerdictOf(const TfrmMain& form) {
    return form.LastDiagnosis() ? VerdictText(form.LastDiagnosis()->verdict) : "";
}
}  // namespace

void VerdictLog::Observe(const TfrmMain& form) {
    if (last_ == VerdictOf(form)) return;
    WriteNow(form, last_ ? "Zmiana werdyktu diagnozy" : "Pierwsza diagnoza");
}

void VerdictLog::WriteNow(const TfrmMain& form, const std::string& label) {
    last_ = VerdictOf(form);
    std::string findings;
    if (form.LastDiagnosis())
        for (const Finding& finding : form.LastDiagnosis()->findings)
            findings += (findings.empty() ? "" : " | ") + finding.text;
    log_.Write(label + ": " + *last_ + "; opis: " + (findings.empty() ? "(brak)" : findings));
}
