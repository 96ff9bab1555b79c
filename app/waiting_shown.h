#pragma once
#include <string>

#include "platform/waiting_window.h"

// The progress window for one stretch of work, hidden on every way out.
class WaitingShown {
public:
    WaitingShown(WaitingWindow& window, const std::string& text, bool showProgress) : window_(window) {
        window_.Show(text, showProgress);
    }
    ~WaitingShown() { window_.Hide(); }
    WaitingShown(const WaitingShown&) = delete;
    WaitingShown& operator=(const WaitingShown&) = delete;

private:
    WaitingWindow& window_;
};
