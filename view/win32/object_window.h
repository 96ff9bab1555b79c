#pragma once
#include <windows.h>

#include <atomic>
#include <exception>

#include "common/dpi_scale.h"
#include "platform/win32/unique_handle.h"
#include "view/win32/guarded_call.h"

// The window procedure of every class made by ObjectWindow::CreateObjectWindow.
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);

// What a window's class gives each window of it.
struct WindowClass {
    const wchar_t* name;
    LPCWSTR cursor;  // one of the system's, e.g. IDC_ARROW
    int icon = 0;    // the caption's icon from the program's resources (0: none)
};

struct NewWindow {
    const wchar_t* caption;
    DWORD style;
    DWORD exStyle;
    int width, height;  // the outer size at 96 DPI, centred on the primary screen
    HWND owner = nullptr;
};

// A font of the windows' design: a height in 96-DPI pixels (of the characters,
// not of the cell), Central European glyphs, a proportional sans-serif face.
LOGFONTW DesignFont(const wchar_t* face, int pixelHeight, LONG weight);

// A window that is a C++ object: its class's window procedure finds the
// object from the window and hands it every message, from WM_NCCREATE (the
// first) until WM_NCDESTROY (the last), after which the handle is dead.
//
// Its events reach the handlers through Dispatch, and it lives at one DPI at
// a time: sizes and fonts scale from the 96-DPI design to the DPI of the
// screen it opens on, and again when it moves to a screen of another DPI.
class ObjectWindow {
public:
    ObjectWindow(const ObjectWindow&) = delete;
    ObjectWindow& operator=(const ObjectWindow&) = delete;

protected:
    ObjectWindow() = default;
    ~ObjectWindow() = default;

    // Registers the class (a class an earlier window registered is reused) and
    // creates the window, which receives its messages from the first. Raises
    // the system's error when Windows refuses either.
    HWND CreateObjectWindow(const WindowClass& windowClass, const NewWindow& window, HINSTANCE instance);

    // The window's handle from its first message to its last, null outside;
    // other threads may read it.
    HWND Window() const { return window_.load(); }

    // The DPI the window is shown at, and 96-DPI design pixels and fonts made
    // for it.
    unsigned Dpi() const { return dpi_; }
    int Scale(int designPixels) const { return ScaleForDpi(designPixels, dpi_); }
    unique_gdiobj Font(LOGFONTW design) const;

    // Every event reaches the handlers through here: the user's input goes
    // into the form first, the handler runs guarded (an error that escapes it
    // is shown and the window carries on), the form's changes come out after.
    // Handlers can nest (a timer tick inside a message box).
    template <typename Handler>
    void Dispatch(Handler&& handler) {
        if (!Window()) return;
        ++dispatchDepth_;
        PullInput();
        CallGuarded(
            [&] {
                handler();
                HandlerEnded();
            },
            [this](const std::exception& error) { ShowHandlerError(error); });
        if (Window()) PushChanges();
        --dispatchDepth_;
        DispatchEnded(dispatchDepth_ == 0);
    }

    // The window's first message has arrived: from here on messages come.
    virtual void Attached(HWND) {}
    virtual LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) = 0;
    // WM_COMMAND: a control's notification (its id and code), a click most often.
    virtual void OnCommand(int /*id*/, int /*code*/) {}
    // The window is gone; what refers to its controls forgets them here.
    virtual void Detached() {}

    // The steps of Dispatch around the handler.
    virtual void PullInput() {}
    // After a handler that returned; an error raised here is the handler's.
    virtual void HandlerEnded() {}
    // The application's error box, unless the window has its own way.
    virtual void ShowHandlerError(const std::exception& error);
    virtual void PushChanges() {}
    // After every event, nested or not; outermost: no handler runs any more.
    virtual void DispatchEnded(bool /*outermost*/) {}

    // Moved to a screen of another DPI: fonts, pictures and layout follow
    // Dpi(). The window then takes the size the system suggests.
    virtual void DpiChanged() {}

private:
    friend LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    void OnDpiChanged(WPARAM wp, LPARAM lp);

    std::atomic<HWND> window_{nullptr};
    unsigned dpi_ = DesignDpi;
    int dispatchDepth_ = 0;
};
