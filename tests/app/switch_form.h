#pragma once
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/uMain.h"
#include "tests/support/switch_workstation.h"

// The main window over a switching workstation, for the tests of the switch.
namespace workstation {
struct SwitchForm {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    std::unique_ptr<TfrmMain> form;

    // Shown with Firebird chosen; what its start called and showed is
    // cleared, and `answers` (when given) answer the boxes from then on.
    TfrmMain& Shown(std::initializer_list<int> answers = {}) {
        form = std::make_unique<TfrmMain>(platform);
        form->FormShow();
        form->cbSerwer.ItemIndex = 1;
        windows.calls.clear();
        windows.shownBoxes.clear();
        if (answers.size() > 0) windows.boxAnswers = answers;
        return *form;
    }
    // Where the first call that starts with `prefix` stands; past the end for none.
    std::size_t IndexOf(const std::string& prefix) const {
        auto it = std::find_if(windows.calls.begin(), windows.calls.end(),
                               [&](const std::string& c) { return c.starts_with(prefix); });
        return static_cast<std::size_t>(it - windows.calls.begin());
    }
    bool Called(const std::string& prefix) const { return IndexOf(prefix) < windows.calls.size(); }
    // The switch's error text; empty when it succeeded.
    std::string SwitchError() {
        try {
            form->SwitchServer(true);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};
}  // namespace workstation
