#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/types.h"
#include "view/controls.h"

// What a real control shows of one value: the last one written to it or read
// from it. Record says whether a value is new, so that a push writes only
// what changed and a pull takes only what the user changed since.
template <typename T>
class Shown {
public:
    // Remembers `value` as shown; true when the control showed something else.
    bool Record(const T& value) {
        if (value_ == value) return false;
        value_ = value;
        return true;
    }
    void Forget() { value_.reset(); }
    const std::optional<T>& Value() const { return value_; }

private:
    std::optional<T> value_;
};

// A real child window and what it last showed of the form. Pushing after every
// event rewrites nothing that did not change, so the window does not flicker
// and a control the user is typing in keeps its caret.
class SyncedControl {
public:
    // The control was made showing this text (none: a text that is not the
    // form's), visibility and enabled state.
    void Attach(HWND window, std::optional<std::string> text, bool visible, bool enabled);
    // A control of which nothing is known: the first push writes every value.
    void Attach(HWND window);
    void Forget() { window_ = nullptr; }  // the window is gone
    HWND Handle() const { return window_; }

    // The form to the control.
    void PushText(const std::string& text);
    void PushLines(const std::vector<std::string>& lines);  // a memo's, one line each
    // Handed out at paint time (WM_CTLCOLOR*): a change repaints the control.
    void PushColour(TColor colour);
    void PushEnabled(bool enabled);
    // True when the control appeared or disappeared: its neighbours may move.
    bool PushVisible(bool visible);
    void PushState(const TControl& state);  // enabled, then visible
    // A drop-down list's items and selection; new items select again.
    void PushItems(const std::vector<std::string>& items, int index);
    void PushChecked(bool checked);
    void PushPosition(int position);  // a progress bar's

    // The user's changes to the form.
    void PullText(std::string& text);
    void PullIndex(int& index);  // a drop-down list's selection
    void PullChecked(bool& checked);

    // The text colour last pushed (none: the control has no colour of its own).
    std::optional<COLORREF> TextColour() const;

private:
    HWND window_ = nullptr;
    Shown<std::string> text_;
    Shown<bool> visible_, enabled_, checked_;
    Shown<TColor> colour_;
    Shown<std::vector<std::string>> items_;
    Shown<int> index_, position_;
};

// Each kind of form control to its real control: every property the form has
// of it, the text first, the enabled state and visibility last.
void PushControl(SyncedControl& control, const TLabel& state);
void PushControl(SyncedControl& control, const TButton& state);
void PushControl(SyncedControl& control, const TGroupBox& state);
void PushControl(SyncedControl& control, const TEdit& state);
void PushControl(SyncedControl& control, const TComboBox& state);
void PushControl(SyncedControl& control, const TMemo& state);

// A control's text as the form keeps it (UTF-8), lines joined with CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
