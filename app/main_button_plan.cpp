#include "app/main_button_plan.h"

#include <algorithm>
#include <vector>

#include "diagnosis/legacy_clients_finding.h"
#include "server/firebird_conf.h"

MainButtonPlan PlanMainButton(const Diagnosis& last) {
    if (last.verdict != Verdict::Ok) return PlanMainButton(last.facts);
    MainButtonPlan plan;
    plan.alreadyConfigured = true;
    return plan;
}

// Firebird counts as installed when the server its services run is there:
// whatever else the folder holds, that is what a switch can start.
MainButtonPlan PlanMainButton(const DiagnosisFacts& now) {
    MainButtonPlan plan;
    const bool installed = now.firebird.serviceServerFound;
    plan.onYes = installed ? MainButtonChange::SwitchCreatingServices : MainButtonChange::SwitchAndInstall;
    if (now.interbase.run != ServerRun::NotRunning) {
        plan.question = installed ? Question::StopInterBase : Question::StopInterBaseAndInstall;
        plan.diagnoseAfter = true;
    } else if (now.firebird.run == ServerRun::NotRunning) {
        plan.question = installed ? Question::StartFirebird : Question::InstallFirebird;
    } else {
        // Firebird runs and InterBase does not: what is left is nothing the button changes.
        plan.onYes = MainButtonChange::None;
    }
    return plan;
}

std::optional<LegacyClientsOffer> PlanLegacyClientsOffer(const Diagnosis& d) {
    if (std::none_of(d.findings.begin(), d.findings.end(),
                     [](const Finding& f) { return f.code == FindingCode::FirebirdRefusesOlderClients; }))
        return std::nullopt;
    // A refusal by a server whose firebird.conf was not read is nothing this can open.
    const DiagnosisFacts& facts = d.facts;
    if (!facts.firebirdConf.settings || facts.firebirdConf.path.empty()) return std::nullopt;
    std::string lines;
    for (const fbconf::Change& c : fbconf::ChangesForLegacyClients(SettingsForLegacyClients(facts)))
        lines += (lines.empty() ? "" : "; ") + fbconf::LineText(c);
    const std::string action =
        (lines.empty() ? "uruchomi ponownie serwer, który nie odczytał jeszcze ustawień z pliku " +
                             facts.firebirdConf.path
                       : "w pliku " + facts.firebirdConf.path + " ustawi " + lines +
                             " (kopię pliku zapisze obok niego) i uruchomi serwer ponownie") +
        " (programy połączone z serwerem zostaną rozłączone).";
    return LegacyClientsOffer{LegacyClientsServerName(facts), action};
}
