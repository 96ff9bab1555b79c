#pragma once
#include <cstdint>
#include <string>

#include "platform/waiting_window.h"

// The progress window of long operations. Callers pair every ShowWaiting with
// a HideWaiting that also runs when their work fails: WaitingGuard does that.
void ShowWaiting(WaitingWindow& window, const std::string& Text, bool ShowProgress);
// Moves the bar (limited to 0..100) and lets the program's windows repaint.
void SetWaitingProgress(WaitingWindow& window, std::int32_t Position);
// Safe when no window is shown.
void HideWaiting(WaitingWindow& window);

// Shows the window for the guard's life and hides it on every way out.
class WaitingGuard {
public:
    WaitingGuard(WaitingWindow& window, const std::string& Text, bool ShowProgress);
    ~WaitingGuard();
    WaitingGuard(const WaitingGuard&) = delete;
    WaitingGuard& operator=(const WaitingGuard&) = delete;

    void SetProgress(std::int32_t Position) { SetWaitingProgress(window_, Position); }
    // Hides before the guard ends; hiding again at the end changes nothing.
    void Hide() { HideWaiting(window_); }

private:
    WaitingWindow& window_;
};
