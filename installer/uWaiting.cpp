#include "installer/uWaiting.h"

void ShowWaiting(WaitingWindow& window, const std::string& Text, bool ShowProgress) {
    window.Show(Text, ShowProgress);
}

void SetWaitingProgress(WaitingWindow& window, std::int32_t Position) { window.SetProgress(Position); }

void HideWaiting(WaitingWindow& window) { window.Hide(); }

WaitingGuard::WaitingGuard(WaitingWindow& window, const std::string& Text, bool ShowProgress)
    : window_(window) {
    ShowWaiting(window_, Text, ShowProgress);
}

WaitingGuard::~WaitingGuard() { HideWaiting(window_); }
