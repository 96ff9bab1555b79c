#include "app/form_waiting_window.h"

void FormWaitingWindow::Show(const std::string& text, bool showProgress) {
    window_.Show(text, showProgress);
    shown_ = true;
}

void FormWaitingWindow::Hide() {
    shown_ = false;
    window_.Hide();
}
