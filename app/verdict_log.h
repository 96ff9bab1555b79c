#pragma once
#include <optional>
#include <string>

#include "app/action_log.h"

class TfrmMain;

// Writes the verdict of the first diagnosis with its findings, and later
// ones only when the verdict changes, so the 10-second refresh does not
// flood the log.
class VerdictLog {
public:
    explicit VerdictLog(ActionLog& log) : log_(log) {}
    void Observe(const TfrmMain& form);
    // The verdict and findings now on the form, whatever came before.
    void WriteNow(const TfrmMain& form, const std::string& label);

private:
    ActionLog& log_;
    std::optional<std::string> last_;
};
