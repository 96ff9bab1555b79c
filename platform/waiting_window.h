#pragma once
#include <string>

// The borderless progress window shown while the main thread is busy with a
// long operation. At most one is shown at a time.
class WaitingWindow {
public:
    virtual ~WaitingWindow() = default;
    // Creates and shows a new window with the text, the bar only when asked,
    // and turns the program's cursor into the hourglass.
    virtual void Show(const std::string& text, bool showProgress) = 0;
    // Moves the bar (limited to 0..100) and processes the pending messages.
    virtual void SetProgress(int position) = 0;
    // For work of unknown length: the bar shows activity rather than a share,
    // and the pending messages are processed.
    virtual void SetProgressUnknown() { SetProgress(0); }
    // Closes the window and restores the cursor; nothing when none is shown.
    virtual void Hide() = 0;
    // For work that may be given up: the shown window gets a cancel button,
    // and Esc or the button asks to stop (seen through CancelRequested once
    // the pending messages have been processed).
    virtual void AllowCancel() {}
    // True once the user asked the shown window's work to stop.
    virtual bool CancelRequested() { return false; }
};
