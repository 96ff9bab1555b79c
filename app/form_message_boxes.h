#pragma once
#include <functional>
#include <string>

#include "platform/message_box.h"

// Every box of the main window's handlers, and of what they call, passes here
// first: the window then shows what the steps before the box have set, not
// the state of the previous handler, while the box waits for the user.
class FormMessageBoxes final : public MessageBoxes {
public:
    FormMessageBoxes(MessageBoxes& boxes, const std::function<void()>& beforeBox)
        : boxes_(boxes), beforeBox_(beforeBox) {}
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    int Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) override;
    // No box: the window has nothing to show first.
    void Answered(Question question, const std::string& text, const std::string& caption, unsigned flags,
                  int answer) override {
        boxes_.Answered(question, text, caption, flags, answer);
    }

private:
    MessageBoxes& boxes_;
    const std::function<void()>& beforeBox_;
};
