#include "installer/win32/waiting_window_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "common/dpi_scale.h"
#include "platform/win32/message_pump_win32.h"
#include "platform/win32/text.h"
#include "platform/win32/window_dpi.h"
#include "resources/resource_ids.h"
#include "view/win32/object_window.h"

namespace {
const WindowClass Class{L"TFoWaiting", IDC_WAIT};
// The layout at 96 DPI: the client area, the heading band, the bar band and
// the picture.
constexpr int ClientWidth = 332, ClientHeight = 144;
constexpr int PanelBorder = 1, HeadingHeight = 31, BarHeight = 17;
constexpr int PictureWidth = 50, PictureHeight = 57;
constexpr int HeadingFontPixels = 16;
constexpr int ButtonFontPixels = 13;  // the panel's font
constexpr int ButtonWidth = 75, ButtonHeight = 23, ButtonMargin = 8;
constexpr int CancelButtonId = 2;  // IDCANCEL
constexpr COLORREF TransparentColour = RGB(255, 0, 255);
constexpr UINT WM_TAKE_FRONT = WM_APP + 1;

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM list) {
    if (IsWindowVisible(window) && IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}
}  // namespace

Win32WaitingWindow::~Win32WaitingWindow() { Hide(); }

void Win32WaitingWindow::Show(const std::string& text, bool showProgress) {
    Hide();  // never two windows, never a lost one
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    text_ = Widen(text);
    showProgress_ = showProgress;
    FClosing = false;
    cancelRequested_ = false;
    dpi_ = DpiForNewWindow();
    const int width = ScaleForDpi(ClientWidth, dpi_), height = ScaleForDpi(ClientHeight, dpi_);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    try {
        // Owned by the window the user was working in, so that it stays above it.
        CreateObjectWindow(*this, Class, {text_.c_str(), WS_POPUP, WS_EX_CONTROLPARENT, width, height, GetActiveWindow()},
                           instance);
    } catch (const std::exception&) {
        return;  // the operation runs without its window rather than not at all
    }
    headingFont_.reset(CreateFontW(-ScaleForDpi(HeadingFontPixels, dpi_), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                               EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
    // Absent from programs without the application's resources (tests).
    picture_.reset(LoadImageW(instance, MAKEINTRESOURCEW(IDB_WAITING), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    const int border = ScaleForDpi(PanelBorder, dpi_);
    const int bar = ScaleForDpi(BarHeight, dpi_);
    progressBar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | (showProgress ? WS_VISIBLE : 0), border,
                                   height - border - bar, width - 2 * border, bar, hwnd_, nullptr, instance, nullptr);
    SendMessageW(progressBar_, PBM_SETRANGE32, 0, 100);
    SendMessageW(progressBar_, PBM_SETPOS, 0, 0);
    DisableOtherWindows();
    boxOwner_.emplace(hwnd_);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    UpdateWindow(hwnd_);
}

void Win32WaitingWindow::SetProgress(int position) {
    if (!hwnd_) return;
    SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(position, 0, 100)), 0);
    ProcessPendingMessages();
}

// Work of unknown length: the bar runs as a marquee, animated by the
// messages that each step processes.
void Win32WaitingWindow::SetProgressUnknown() {
    if (!hwnd_) return;
    const LONG style = GetWindowLongW(progressBar_, GWL_STYLE);
    if (!(style & PBS_MARQUEE)) {
        SetWindowLongW(progressBar_, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(progressBar_, PBM_SETMARQUEE, TRUE, 30);
    }
    ProcessPendingMessages();
}

// Right of the picture, in the band between the heading and the bar.
void Win32WaitingWindow::AllowCancel() {
    if (!hwnd_ || cancelButton_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int border = ScaleForDpi(PanelBorder, dpi_);
    const int top = border + ScaleForDpi(HeadingHeight, dpi_);
    const int bottom = client.bottom - border - (showProgress_ ? ScaleForDpi(BarHeight, dpi_) : 0);
    const int w = ScaleForDpi(ButtonWidth, dpi_), h = ScaleForDpi(ButtonHeight, dpi_);
    const int x = client.right - border - ScaleForDpi(ButtonMargin, dpi_) - w;
    const int y = top + (bottom - top - h) / 2;
    cancelButton_ = CreateWindowExW(0, L"BUTTON", L"Anuluj", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y,
                                    w, h, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(CancelButtonId)),
                                    GetModuleHandleW(nullptr), nullptr);
    buttonFont_.reset(CreateFontW(-ScaleForDpi(ButtonFontPixels, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
    if (cancelButton_ && buttonFont_) SendMessageW(cancelButton_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_.get()), TRUE);
}

void Win32WaitingWindow::RequestCancel() {
    if (!cancelButton_ || cancelRequested_) return;
    cancelRequested_ = true;
    EnableWindow(cancelButton_, FALSE);  // asked once; the work ends at its next step
}

void Win32WaitingWindow::Hide() {
    if (!hwnd_) return;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    FClosing = true;
    // The windows come back before this one goes, so that the activation
    // returns to the window the user was working in.
    EnableOtherWindows();
    boxOwner_.reset();
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    progressBar_ = nullptr;
    cancelButton_ = nullptr;
    buttonFont_.reset();
    headingFont_.reset();
    picture_.reset();
}

void Win32WaitingWindow::DisableOtherWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows)
        if (window != hwnd_) {
            EnableWindow(window, FALSE);
            disabled_.push_back(window);
        }
}

void Win32WaitingWindow::EnableOtherWindows() {
    for (HWND window : disabled_)
        if (IsWindow(window)) EnableWindow(window, TRUE);
    disabled_.clear();
}

// The window takes the focus back when one of the windows it stands in front
// of is activated; a message box of the operation is left alone.
void Win32WaitingWindow::FormDeactivate(HWND activated) {
    if (FClosing || !activated) return;
    if (std::find(disabled_.begin(), disabled_.end(), activated) != disabled_.end())
        PostMessageW(hwnd_, WM_TAKE_FRONT, 0, 0);
}

LRESULT Win32WaitingWindow::HandleMessage(UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) FormDeactivate(reinterpret_cast<HWND>(lp));
        return 0;
    case WM_TAKE_FRONT:
        if (!FClosing) {
            // A box of the operation open over it comes first.
            const HWND front = GetLastActivePopup(hwnd_);
            SetForegroundWindow(front);
            if (front == hwnd_) SetFocus(hwnd_);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == CancelButtonId && HIWORD(wp) == BN_CLICKED) RequestCancel();
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE) RequestCancel();
        return 0;
    case WM_CLOSE:
        return 0;  // only its operation closes it
    }
    return DefWindowProcW(hwnd_, message, wp, lp);
}

void Win32WaitingWindow::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd_, &paint);
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int border = ScaleForDpi(PanelBorder, dpi_);
    RECT heading{border, border, client.right - border, border + ScaleForDpi(HeadingHeight, dpi_)};
    DrawEdge(dc, &heading, BDR_RAISEDINNER, BF_RECT);
    const HGDIOBJ oldFont = SelectObject(dc, headingFont_ ? headingFont_.get() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text_.c_str(), -1, &heading, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    if (picture_) {
        const int bottom = client.bottom - border - (showProgress_ ? ScaleForDpi(BarHeight, dpi_) : 0);
        const int w = ScaleForDpi(PictureWidth, dpi_), h = ScaleForDpi(PictureHeight, dpi_);
        const int x = (client.right - w) / 2, y = heading.bottom + (bottom - heading.bottom - h) / 2;
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ oldBitmap = SelectObject(memory, picture_.get());
        TransparentBlt(dc, x, y, w, h, memory, 0, 0, PictureWidth, PictureHeight, TransparentColour);
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
    }
    EndPaint(hwnd_, &paint);
}
