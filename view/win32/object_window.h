#pragma once
#include <windows.h>

// The window procedure of every class made by CreateObjectWindow.
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);

// A window that is a C++ object: its class's window procedure finds the
// object from the window and hands it every message, from WM_NCCREATE (the
// first) until WM_NCDESTROY (the last), after which the handle is dead.
class ObjectWindow {
public:
    ObjectWindow(const ObjectWindow&) = delete;
    ObjectWindow& operator=(const ObjectWindow&) = delete;

protected:
    ObjectWindow() = default;
    ~ObjectWindow() = default;

    // The window's first message has arrived: from here on messages come.
    virtual void Attached(HWND window) = 0;
    virtual LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) = 0;
    // The window is gone; a window that keeps its handle forgets it here.
    virtual void Detached() {}

private:
    friend LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
};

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
    int width, height;  // the outer size, centred on the primary screen
    HWND owner = nullptr;
};

// Registers the class (a class an earlier window registered is reused) and
// creates the window for `object`, which receives its messages from the
// first. Raises the system's error when Windows refuses either.
HWND CreateObjectWindow(ObjectWindow& object, const WindowClass& windowClass, const NewWindow& window,
                        HINSTANCE instance);
