#include "installer/win32/waiting_window_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/win32/message_pump_win32.h"
#include "platform/win32/text.h"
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
    position_ = 0;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    try {
        // Owned by the window the user was working in, so that it stays above it.
        CreateObjectWindow(Class, {text_.c_str(), WS_POPUP, WS_EX_CONTROLPARENT, ClientWidth, ClientHeight,
                                   GetActiveWindow()},
                           instance);
    } catch (const std::exception&) {
        return;  // the operation runs without its window rather than not at all
    }
    headingFont_ = Font(DesignFont(L"Tahoma", HeadingFontPixels, FW_BOLD));
    // Absent from programs without the application's resources (tests).
    picture_.reset(LoadImageW(instance, MAKEINTRESOURCEW(IDB_WAITING), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    const RECT bar = BarRect();
    progressBar_.Attach(CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | (showProgress ? WS_VISIBLE : 0), bar.left,
                                        bar.top, bar.right - bar.left, bar.bottom - bar.top, hwnd_, nullptr, instance,
                                        nullptr));
    SendMessageW(progressBar_.Handle(), PBM_SETRANGE32, 0, 100);
    PushChanges();
    DisableOtherWindows();
    boxOwner_.emplace(hwnd_);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    UpdateWindow(hwnd_);
}

void Win32WaitingWindow::SetProgress(int position) {
    if (!hwnd_) return;
    position_ = std::clamp(position, 0, 100);
    PushChanges();
    ProcessPendingMessages();
}

// Work of unknown length: the bar runs as a marquee, animated by the
// messages that each step processes.
void Win32WaitingWindow::SetProgressUnknown() {
    if (!hwnd_) return;
    const HWND bar = progressBar_.Handle();
    const LONG style = GetWindowLongW(bar, GWL_STYLE);
    if (!(style & PBS_MARQUEE)) {
        SetWindowLongW(bar, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
    }
    ProcessPendingMessages();
}

void Win32WaitingWindow::AllowCancel() {
    if (!hwnd_ || cancelButton_.Handle()) return;
    const RECT r = CancelButtonRect();
    cancelButton_.Attach(CreateWindowExW(0, L"BUTTON", L"Anuluj", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                         r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(CancelButtonId)),
                                         GetModuleHandleW(nullptr), nullptr),
                         "Anuluj", true, true);
    buttonFont_ = Font(DesignFont(L"Tahoma", ButtonFontPixels, FW_NORMAL));
    if (cancelButton_.Handle() && buttonFont_)
        SendMessageW(cancelButton_.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_.get()), TRUE);
}

void Win32WaitingWindow::OnCommand(int id, int code) {
    if (id == CancelButtonId && code == BN_CLICKED) Dispatch([this] { RequestCancel(); });
}

// Asked once; the work ends at its next step.
void Win32WaitingWindow::RequestCancel() {
    if (cancelButton_.Handle()) cancelRequested_ = true;
}

void Win32WaitingWindow::PushChanges() {
    progressBar_.PushPosition(position_);
    if (cancelButton_.Handle()) cancelButton_.PushEnabled(!cancelRequested_);
}

// Along the bottom edge, inside the border.
RECT Win32WaitingWindow::BarRect() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int border = Scale(PanelBorder);
    return {border, client.bottom - border - Scale(BarHeight), client.right - border, client.bottom - border};
}

// Right of the picture, in the band between the heading and the bar.
RECT Win32WaitingWindow::CancelButtonRect() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int border = Scale(PanelBorder);
    const int top = border + Scale(HeadingHeight);
    const int bottom = client.bottom - border - (showProgress_ ? Scale(BarHeight) : 0);
    const int w = Scale(ButtonWidth), h = Scale(ButtonHeight);
    const int x = client.right - border - Scale(ButtonMargin) - w;
    const int y = top + (bottom - top - h) / 2;
    return {x, y, x + w, y + h};
}

void Win32WaitingWindow::PlaceControls() {
    for (const auto& [control, r] : {std::pair{progressBar_.Handle(), BarRect()},
                                     std::pair{cancelButton_.Handle(), CancelButtonRect()}})
        if (control) MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The fonts for the new DPI; the places follow the new size (WM_SIZE).
void Win32WaitingWindow::DpiChanged() {
    headingFont_ = Font(DesignFont(L"Tahoma", HeadingFontPixels, FW_BOLD));
    if (const HWND button = cancelButton_.Handle()) {
        unique_gdiobj previous = std::move(buttonFont_);
        buttonFont_ = Font(DesignFont(L"Tahoma", ButtonFontPixels, FW_NORMAL));
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_.get()), TRUE);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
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
    progressBar_.Forget();
    cancelButton_.Forget();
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
    case WM_SIZE:
        PlaceControls();
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE) Dispatch([this] { RequestCancel(); });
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
    const int border = Scale(PanelBorder);
    RECT heading{border, border, client.right - border, border + Scale(HeadingHeight)};
    DrawEdge(dc, &heading, BDR_RAISEDINNER, BF_RECT);
    const HGDIOBJ oldFont = SelectObject(dc, headingFont_ ? headingFont_.get() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text_.c_str(), -1, &heading, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    if (picture_) {
        const int bottom = client.bottom - border - (showProgress_ ? Scale(BarHeight) : 0);
        const int w = Scale(PictureWidth), h = Scale(PictureHeight);
        const int x = (client.right - w) / 2, y = heading.bottom + (bottom - heading.bottom - h) / 2;
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ oldBitmap = SelectObject(memory, picture_.get());
        TransparentBlt(dc, x, y, w, h, memory, 0, 0, PictureWidth, PictureHeight, TransparentColour);
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
    }
    EndPaint(hwnd_, &paint);
}
