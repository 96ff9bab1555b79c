#include "view/win32/object_window.h"

#include <cwchar>

#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/system_error.h"
#include "platform/win32/window_dpi.h"
#include "view/application_error.h"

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

LOGFONTW DesignFont(const wchar_t* face, int pixelHeight, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = -pixelHeight;  // negative: the height of the characters, not of the cell
    font.lfWeight = weight;
    // Ask for Central European glyphs: a font for the system's own code page
    // (a Western Windows) lacks ą, ś, ż and ł.
    font.lfCharSet = EASTEUROPE_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) {
        auto* object = static_cast<ObjectWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        object->window_ = window;
        object->Attached(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
    auto* object = reinterpret_cast<ObjectWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return DefWindowProcW(window, message, wp, lp);
    switch (message) {
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        object->window_ = nullptr;
        object->Detached();
        return DefWindowProcW(window, message, wp, lp);
    case WM_CREATE:
        // The screen it was made on decides; the controls are made at it.
        object->dpi_ = DpiForWindow(window);
        break;
    case WM_DPICHANGED_MESSAGE:
        object->OnDpiChanged(wp, lp);
        return 0;
    case WM_COMMAND:
        object->OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    }
    return object->HandleMessage(message, wp, lp);
}

HWND ObjectWindow::CreateObjectWindow(const WindowClass& windowClass, const NewWindow& window, HINSTANCE instance) {
    RegisterWindowClass(windowClass, instance);
    dpi_ = DpiForNewWindow();
    const int width = Scale(window.width), height = Scale(window.height);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const HWND created = CreateWindowExW(window.exStyle, windowClass.name, window.caption, window.style, x, y, width,
                                         height, window.owner, nullptr, instance, this);
    if (!created) ThrowLastError();
    return created;
}

unique_gdiobj ObjectWindow::Font(LOGFONTW design) const { return CreateFontForDpi(design, dpi_); }

void ObjectWindow::ShowHandlerError(const std::exception& error) {
    Win32MessageBoxes boxes;
    ShowApplicationError(boxes, error);
}

// The system suggests the outer rectangle at the new DPI; the layout follows
// the client size that gives.
void ObjectWindow::OnDpiChanged(WPARAM wp, LPARAM lp) {
    if (const unsigned dpi = DpiOfDpiChanged(wp); dpi != dpi_) {
        dpi_ = dpi;
        DpiChanged();
    }
    if (const HWND window = Window()) ApplySuggestedRect(window, lp);
}
