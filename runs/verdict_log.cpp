#include "runs/verdict_log.h"

namespace {
std::string VerdictOf(const std::optional<Diagnosis>& diagnosis) {
    return diagnosis ? VerdictText(diagnosis->verdict) : "";
}
}  // namespace

void VerdictLog::Observe(const std::optional<Diagnosis>& diagnosis) {
    if (last_ == VerdictOf(diagnosis)) return;
    WriteNow(diagnosis, last_ ? "Zmiana werdyktu diagnozy" : "Pierwsza diagnoza");
}

void VerdictLog::WriteNow(const std::optional<Diagnosis>& diagnosis, const std::string& label) {
    last_ = VerdictOf(diagnosis);
    std::string findings;
    if (diagnosis)
        for (const Finding& finding : diagnosis->findings) findings += (findings.empty() ? "" : " | ") + finding.text;
    log_.Write(label + ": " + *last_ + "; opis: " + (findings.empty() ? "(brak)" : findings));
}
