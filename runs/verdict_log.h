#pragma once
#include <optional>
#include <string>

#include "runs/action_log.h"
#include "diagnosis/diagnosis.h"

// Writes the verdict of the first diagnosis with its findings, and later
// ones only when the verdict changes, so the 10-second refresh does not
// flood the log.
class VerdictLog {
public:
    explicit VerdictLog(ActionLog& log) : log_(log) {}
    void Observe(const std::optional<Diagnosis>& diagnosis);
    // This verdict and its findings, whatever came before; none when no
    // diagnosis has run to its end.
    void WriteNow(const std::optional<Diagnosis>& diagnosis, const std::string& label);

private:
    ActionLog& log_;
    std::optional<std::string> last_;
};
