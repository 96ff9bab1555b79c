#pragma once
#include <optional>

#include "diagnosis/diagnosis.h"
#include "common/server_answer.h"

// The finding, if any, for what answered on this workstation's database port
// while the Firebird server ran and something listened there: a server that
// takes connections and says nothing, or closes them without a word.
std::optional<Finding> ServerAnswerFinding(const ServerAnswer& answer);
