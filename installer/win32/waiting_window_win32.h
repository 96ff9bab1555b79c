#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/waiting_window.h"
#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/unique_handle.h"
#include "view/win32/control_sync.h"
#include "view/win32/object_window.h"

// TFoWaiting: the borderless progress window with its heading, picture and
// optional percentage bar; work that can be given up adds a cancel button,
// and Esc does the same. While it is shown the program's other windows take
// no input, so a second long operation cannot start inside the first; a click
// on them brings this window back to the front.
class Win32WaitingWindow final : public WaitingWindow, private ObjectWindow {
public:
    Win32WaitingWindow() = default;
    ~Win32WaitingWindow() override;
    Win32WaitingWindow(const Win32WaitingWindow&) = delete;
    Win32WaitingWindow& operator=(const Win32WaitingWindow&) = delete;

    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override;
    void SetProgressUnknown() override;
    void Hide() override;
    void AllowCancel() override;
    bool CancelRequested() override { return cancelRequested_; }

    HWND Handle() const { return hwnd_; }

private:
    // The handle is forgotten only by Hide, which destroys the window.
    void Attached(HWND window) override { hwnd_ = window; }
    LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code) override;
    void PushChanges() override;
    void DpiChanged() override;
    void PlaceControls();
    RECT BarRect() const;
    RECT CancelButtonRect() const;
    void Paint();
    void RequestCancel();
    void FormDeactivate(HWND activated);
    void DisableOtherWindows();
    void EnableOtherWindows();

    HWND hwnd_ = nullptr;
    SyncedControl progressBar_;
    SyncedControl cancelButton_;
    unique_gdiobj buttonFont_;
    int position_ = 0;
    bool cancelRequested_ = false;
    unique_gdiobj headingFont_;
    unique_gdiobj picture_;
    std::wstring text_;
    bool showProgress_ = false;
    bool FClosing = false;
    std::vector<HWND> disabled_;
    // The boxes raised while it is shown are its own, so it never covers them.
    std::optional<MessageBoxOwner> boxOwner_;
};
