#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/uMain.h"
#include "app/win32/link_label.h"
#include "app/win32/main_controls.h"
#include "app/win32/main_fonts.h"
#include "app/win32/main_layout.h"
#include "platform/message_box.h"
#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/unique_handle.h"
#include "view/win32/object_window.h"

// The main window of `TfrmMain`: creates the real controls, forwards events to
// the form's handlers and shows what the handlers leave in the form.
class MainWindow final : private ObjectWindow {
public:
    explicit MainWindow(TfrmMain& form);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window hidden, with every control; the timer starts here.
    void Create(HINSTANCE instance);
    // FormShow before the window appears; it may close the window.
    void RunFormShow();
    bool IsOpen() const { return Window() != nullptr; }
    void Show(int showCommand);
    // Until the window is destroyed; returns the exit status.
    int RunMessageLoop();

private:
    LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) override;
    void Detached() override;
    void PullInput() override;
    void HandlerEnded() override;
    void ShowHandlerError(const std::exception& error) override;
    void PushChanges() override;
    void DispatchEnded(bool outermost) override;
    void DpiChanged() override;

    bool OnCreate();
    void OnSize(int width, int height);
    void OnPaint();
    void OnCommand(int id, int code) override;
    void OnActivate(WPARAM state);
    void LoadPictures();
    void OnPathFieldLeft();
    LRESULT OnControlColour(HDC dc, HWND control, bool editColour);
    void PreviewKey(const MSG& message);
    void BrowseForServerDirectory();
    void PushCaption();

    TfrmMain& form_;
    std::unique_ptr<MainFonts> fonts_;
    std::unique_ptr<MainFonts> retiredFonts_;  // the set the controls had before a DPI change
    unique_hicon zatwierdzIcon_;
    unique_hicon zamknijIcon_;
    unique_hicon bigIcon_;
    unique_hicon smallIcon_;
    std::optional<MessageBoxOwner> boxOwner_;
    MainControls controls_;
    LinkLabel link_;
    MainLayout layout_;
    // What layout_ was computed for: the first show repeats the size the
    // window was created with, and moving 30 controls again costs a visible
    // few milliseconds under Wine.
    struct LayoutInputs {
        int width, height;
        unsigned dpi;
        bool operator==(const LayoutInputs&) const = default;
    };
    std::optional<LayoutInputs> laidOutFor_;
    HWND lastFocus_ = nullptr;
    std::string shownCaption_;
};
