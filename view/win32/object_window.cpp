#include "view/win32/object_window.h"

#include "platform/win32/system_error.h"

namespace {
HICON ProgramIcon(HINSTANCE instance, int id, int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_SHARED));
}

void RegisterWindowClass(const WindowClass& windowClass, HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ObjectWindowProc;
    wc.hInstance = instance;
    if (windowClass.icon) {
        // The class icons are the system's defaults for the primary screen;
        // a window that shows at another DPI sets its own. A program without
        // the resources (a test) shows the system's.
        wc.hIcon = ProgramIcon(instance, windowClass.icon, SM_CXICON, SM_CYICON);
        wc.hIconSm = ProgramIcon(instance, windowClass.icon, SM_CXSMICON, SM_CYSMICON);
        if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    wc.hCursor = LoadCursorW(nullptr, windowClass.cursor);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = windowClass.name;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError();
}
}  // namespace

LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) {
        auto* object = static_cast<ObjectWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        object->Attached(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
    auto* object = reinterpret_cast<ObjectWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return DefWindowProcW(window, message, wp, lp);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        object->Detached();
        return DefWindowProcW(window, message, wp, lp);
    }
    return object->HandleMessage(message, wp, lp);
}

HWND CreateObjectWindow(ObjectWindow& object, const WindowClass& windowClass, const NewWindow& window,
                        HINSTANCE instance) {
    RegisterWindowClass(windowClass, instance);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - window.width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - window.height) / 2;
    const HWND created = CreateWindowExW(window.exStyle, windowClass.name, window.caption, window.style, x,
                                         y, window.width, window.height, window.owner, nullptr, instance, &object);
    if (!created) ThrowLastError();
    return created;
}
