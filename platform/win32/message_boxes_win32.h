#pragma once
#include <windows.h>

#include "platform/message_box.h"

// The program's message boxes, each owned by the window that MessageBoxOwner
// names when it opens: modal to that window, and never behind it, also when a
// timer tick raises the box while another program is in front.
class Win32MessageBoxes final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
};

// Who owns the boxes: the main window while it exists, or the program's own
// modal dialog in front of it while that is open (a box raised from the scan
// dialog must not open behind it). Each such window holds one of these for
// its lifetime, from creation (WM_CREATE, WM_INITDIALOG) to WM_DESTROY; the
// most recent one that is alive and shown owns the boxes. Main thread only.
// With none (the automatic way never makes a window; the main window's first
// diagnosis runs before it shows) a box stands alone, with a taskbar button.
class MessageBoxOwner {
public:
    explicit MessageBoxOwner(HWND window);
    ~MessageBoxOwner();
    MessageBoxOwner(const MessageBoxOwner&) = delete;
    MessageBoxOwner& operator=(const MessageBoxOwner&) = delete;

    static HWND Current();

private:
    HWND window_;
};
