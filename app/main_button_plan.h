#pragma once
#include <optional>
#include <string>

#include "diagnosis/diagnosis.h"
#include "view/questions.h"

// What the main button ("Automatyczna konfiguracja serwera Firebird") does,
// decided from a diagnosis alone. The window carries the plan out under the
// machine's lock through its operations; the switch and the installer still
// ask their own questions and look again at what they are about to change.

// What a Yes to the plan's question starts.
enum class MainButtonChange {
    None,
    SwitchCreatingServices,  // the installed Firebird takes over: its services made and started
    SwitchAndInstall,        // InterBase stopped, nothing made of a Firebird not there yet, then its installer
};

struct MainButtonPlan {
    bool alreadyConfigured = false;     // only the box saying so, and nothing else
    std::optional<Question> question;   // none: there is nothing to change
    MainButtonChange onYes = MainButtonChange::None;
    bool diagnoseAfter = false;         // whatever the answer
    bool operator==(const MainButtonPlan&) const = default;
};

// From the last diagnosis that ran to its end.
MainButtonPlan PlanMainButton(const Diagnosis& last);
// Before any diagnosis has run to its end (the rights check stopped the
// first, or it failed): from the facts as they are read at the click, with
// no verdict that could call the workstation configured.
MainButtonPlan PlanMainButton(const DiagnosisFacts& now);

// The question's arguments when the server is to be offered to the 2.5
// clients: asked last, on its own, from the diagnosis that stands after the
// plan's change (a switch may just have started a server that turns them
// away). None when the diagnosis found no such server, or did not read its
// firebird.conf.
struct LegacyClientsOffer {
    std::string serverName;  // "Firebird 4.0"
    std::string action;      // what a Yes changes, as the question says it
    bool operator==(const LegacyClientsOffer&) const = default;
};
std::optional<LegacyClientsOffer> PlanLegacyClientsOffer(const Diagnosis& d);
