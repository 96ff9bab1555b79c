#pragma once
#include <string>

#include "platform/waiting_window.h"

// The progress window of the main window's actions (a switch, a download)
// passes here, so the form knows while one is under way: the timer's
// diagnosis waits until it has ended.
class FormWaitingWindow final : public WaitingWindow {
public:
    explicit FormWaitingWindow(WaitingWindow& window) : window_(window) {}
    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override { window_.SetProgress(position); }
    void SetProgressUnknown() override { window_.SetProgressUnknown(); }
    void Hide() override;
    void AllowCancel() override { window_.AllowCancel(); }
    bool CancelRequested() override { return window_.CancelRequested(); }

    bool Shown() const { return shown_; }

private:
    WaitingWindow& window_;
    bool shown_ = false;
};
