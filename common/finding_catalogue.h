#pragma once
#include <string_view>

// What each kind of finding means for the machine that reports it, keyed by
// the finding's stable code name (the one the reports carry): one fixed
// title however the text of the finding is worded and whatever details of
// one machine it holds, how grave it is, and what fixes it. The diagnosis
// and the fleet's page both read it, so the two never disagree.
enum class FindingSeverity {
    Problem,      // the machine does not work as it should until it is fixed
    Advice,       // a step that goes with a problem: what to do, not what is wrong
    Information,  // a fact worth knowing; nothing is wrong
};

struct FindingKind {
    std::string_view code;
    std::string_view title;
    FindingSeverity severity;
    std::string_view action;  // empty: nothing to do
};

// The kind of a code name; nullptr for a code this program does not know
// (a newer program wrote the report).
const FindingKind* FindFindingKind(std::string_view code);

// "problem", "porada", "informacja".
std::string_view SeverityName(FindingSeverity severity);
