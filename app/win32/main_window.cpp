#include "app/win32/main_window.h"

#include <exception>

#include "app/win32/folder_chooser.h"
#include "common/dpi_scale.h"
#include "platform/win32/text.h"
#include "platform/win32/window_dpi.h"
#include "resources/resource_ids.h"
#include "view/win32/object_window.h"

namespace {
const WindowClass Class{L"TfrmMain", IDC_ARROW, IDI_USTAWNIK};
// The outer size at 96 DPI.
constexpr int OuterWidth = 569;
constexpr int OuterHeight = 577;
// Design sizes of the pictures: the buttons' and the caption's.
constexpr int ZatwierdzIconSize = 24;
constexpr int ZamknijIconSize = 16;
constexpr int BigIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr UINT_PTR TimerId = 1;
// Sent to ourselves when the focus has left edPath; by then the focus is where
// it went, and we can tell a move inside the window from a switch of windows.
constexpr UINT WM_EDPATH_LEFT = WM_APP + 1;
constexpr COLORREF HotLinkColour = RGB(255, 0, 0);

RECT ToRect(const LayoutRect& r) { return {r.x, r.y, r.right(), r.bottom()}; }

// Replaces a picture the window shows: the new one is in use before the old one goes.
template <typename Use>
void ReplaceIcon(unique_hicon& held, HICON fresh, Use use) {
    unique_hicon next(fresh);
    use(next.get());
    held = std::move(next);
}
}  // namespace

MainWindow::MainWindow(TfrmMain& form)
    : form_(form), dpi_(DpiForNewWindow()), fonts_(std::make_unique<MainFonts>(dpi_)) {
    // A box of a handler opens on a window that shows the steps before it.
    form_.OnBeforeMessageBox = [this] {
        if (!hwnd_) return;
        controls_.Push();
        PushCaption();
    };
}

MainWindow::~MainWindow() {
    form_.OnBeforeMessageBox = nullptr;
    if (hwnd_) DestroyWindow(hwnd_);
}

void MainWindow::Create(HINSTANCE instance) {
    shownCaption_ = form_.Caption;
    CreateObjectWindow(*this, Class,
                       {Widen(shownCaption_).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        ScaleForDpi(OuterWidth, dpi_), ScaleForDpi(OuterHeight, dpi_)},
                       instance);
}

// Every event reaches the form through here: the user's input goes into the
// form first, the form's changes come out after, errors go to the error box.
// Handlers can nest (a timer tick inside a message box); the window closes
// only when the outermost one has finished.
template <typename Handler>
void MainWindow::Dispatch(Handler&& handler) {
    if (!hwnd_) return;
    ++dispatchDepth_;
    controls_.PullInput();
    try {
        handler();
        form_.HandlerEnded();
    } catch (const std::exception& e) {
        // The window carries on, as after any event.
        form_.ShowHandlerError(e);
    }
    if (hwnd_) {
        controls_.Push();
        PushCaption();
    }
    --dispatchDepth_;
    if (dispatchDepth_ == 0 && form_.CloseRequested && hwnd_) DestroyWindow(hwnd_);
}

void MainWindow::RunFormShow() {
    Dispatch([this] { form_.FormShow(); });
}

void MainWindow::Show(int showCommand) {
    if (!hwnd_) return;
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    SetFocus(controls_[MainControl::btnZatwierdz]);
}

int MainWindow::RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        PreviewKey(message);
        // Tab and the arrow keys move between the controls as in a dialog.
        if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// Key preview: the form sees every key of the window before the control with
// the focus does; the key is never consumed.
void MainWindow::PreviewKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return;
    if (!hwnd_ || (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd))) return;
    const auto key = static_cast<std::uint16_t>(message.wParam);
    const TShiftState shift{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
    Dispatch([&] { form_.FormKeyDown(key, shift); });
}

void MainWindow::PushCaption() {
    if (shownCaption_ == form_.Caption) return;
    SetWindowTextW(hwnd_, Widen(form_.Caption).c_str());
    shownCaption_ = form_.Caption;
}

void MainWindow::Detached() {
    hwnd_ = nullptr;
    controls_.Forget();
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_CREATE:
        return OnCreate() ? 0 : -1;  // -1: CreateWindowEx fails and says why
    case WM_SIZE:
        OnSize(LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_EDPATH_LEFT:
        OnPathFieldLeft();
        return 0;
    case WM_TIMER:
        if (wp == TimerId) Dispatch([this] { form_.TimerTimer(); });
        return 0;
    case WM_ACTIVATE:
        OnActivate(wp);
        return 0;
    case WM_CTLCOLORSTATIC:
        return OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), false);
    case WM_CTLCOLOREDIT:
        return OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), true);
    case WM_DPICHANGED_MESSAGE:
        OnDpiChanged(DpiOfDpiChanged(wp), lp);
        return 0;
    case WM_DESTROY:
        boxOwner_.reset();
        KillTimer(hwnd_, TimerId);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wp, lp);
}

bool MainWindow::OnCreate() {
    boxOwner_.emplace(hwnd_);
    UseDpi(DpiForWindow(hwnd_));
    // The controls are made where the layout puts them; the WM_SIZE that
    // follows creation finds the layout done.
    RECT client{};
    GetClientRect(hwnd_, &client);
    laidOutFor_ = LayoutInputs{client.right, client.bottom, dpi_};
    layout_ = ComputeMainLayout(client.right, client.bottom, dpi_);
    if (!controls_.Create(hwnd_, form_, *fonts_, layout_)) return false;
    link_.Attach(controls_[MainControl::rUtl]);
    LoadPictures();
    // The timer runs from the window's creation; its ticks wait for the loop.
    if (form_.Timer.Enabled) SetTimer(hwnd_, TimerId, form_.Timer.Interval, nullptr);
    return true;
}

// Fonts, pictures and layout for the DPI the window is shown at.
void MainWindow::ApplyDpi(unsigned dpi) {
    if (UseDpi(dpi)) controls_.SetFonts(*fonts_);
    LoadPictures();
    RECT client{};
    GetClientRect(hwnd_, &client);
    OnSize(client.right, client.bottom);
}

// The fonts for the DPI; true when they changed. The old set stays alive
// until the controls have the new one (ApplyDpi).
bool MainWindow::UseDpi(unsigned dpi) {
    if (dpi == dpi_) return false;
    dpi_ = dpi;
    retiredFonts_ = std::move(fonts_);
    fonts_ = std::make_unique<MainFonts>(dpi_);
    return true;
}

void MainWindow::LoadPictures() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    ReplaceIcon(zatwierdzIcon_, LoadIconForDpi(instance, IDI_ZATWIERDZ, ZatwierdzIconSize, dpi_), [&](HICON icon) {
        SendMessageW(controls_[MainControl::btnZatwierdz], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    });
    ReplaceIcon(zamknijIcon_, LoadIconForDpi(instance, IDI_ZAMKNIJ, ZamknijIconSize, dpi_), [&](HICON icon) {
        SendMessageW(controls_[MainControl::Button1], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    });
    ReplaceIcon(bigIcon_, LoadIconForDpi(instance, IDI_USTAWNIK, BigIconSize, dpi_), [&](HICON icon) {
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    });
    ReplaceIcon(smallIcon_, LoadIconForDpi(instance, IDI_USTAWNIK, SmallIconSize, dpi_), [&](HICON icon) {
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    });
}

// Moved to a screen of another DPI: the system suggests the new outer
// rectangle; the layout follows from the new client size.
void MainWindow::OnDpiChanged(unsigned dpi, LPARAM suggested) {
    ApplyDpi(dpi);
    ApplySuggestedRect(hwnd_, suggested);
}

void MainWindow::OnSize(int width, int height) {
    const LayoutInputs inputs{width, height, dpi_};
    if (laidOutFor_ == inputs) return;
    laidOutFor_ = inputs;
    layout_ = ComputeMainLayout(width, height, dpi_);
    controls_.Place(layout_);
    InvalidateRect(hwnd_, nullptr, TRUE);  // the panel bevels follow the width
}

void MainWindow::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd_, &paint);
    for (const LayoutRect& panel : {layout_.Panel1, layout_.Panel2}) {
        RECT r = ToRect(panel);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
    EndPaint(hwnd_, &paint);
}

void MainWindow::OnCommand(int id, int code) {
    const auto control = MainControls::FromCommandId(id);
    // While a long operation shows its progress window this window is
    // disabled; a click that still arrives (posted) must not start another.
    if (!control || !IsWindowEnabled(hwnd_)) return;
    using enum MainControl;
    switch (*control) {
    case btnZatwierdz: if (code == BN_CLICKED) Dispatch([this] { form_.btnZatwierdzClick(); }); break;
    case btnFind: if (code == BN_CLICKED) Dispatch([this] { form_.btnFindClick(); }); break;
    case btnPort: if (code == BN_CLICKED) Dispatch([this] { form_.btnPortClick(); }); break;
    case btnCopy: if (code == BN_CLICKED) Dispatch([this] { form_.btnCopyClick(); }); break;
    case Button1: if (code == BN_CLICKED) Dispatch([this] { form_.Button1Click(); }); break;
    case rUtl: if (code == STN_CLICKED) Dispatch([this] { form_.rUtlClick(); }); break;
    case cbSerwer: if (code == CBN_SELCHANGE) Dispatch([this] { form_.cbSerwerChange(); }); break;
    case edPathBrowse:
        if (code == BN_CLICKED) BrowseForServerDirectory();
        if (code == BN_KILLFOCUS) PostMessageW(hwnd_, WM_EDPATH_LEFT, 0, 0);
        break;
    case edPath: if (code == EN_KILLFOCUS) PostMessageW(hwnd_, WM_EDPATH_LEFT, 0, 0); break;
    default: break;
    }
}

// The edit and its folder button are one field: the focus moving between
// them (a click on "...") is not leaving it, so no diagnosis and no path
// message comes before the chooser. Leaving for another window of the
// program (a box, the chooser) is not leaving either.
void MainWindow::OnPathFieldLeft() {
    const HWND focus = GetFocus();
    if (!focus || !IsChild(hwnd_, focus)) return;
    if (focus == controls_[MainControl::edPath] || focus == controls_[MainControl::edPathBrowse]) return;
    Dispatch([this] { form_.edPathExit(); });
}

// The folder button only fills the edit; the diagnosis follows when the focus
// leaves the edit, as after typing.
void MainWindow::BrowseForServerDirectory() {
    const HWND edit = controls_[MainControl::edPath];
    std::wstring current(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    current.resize(static_cast<std::size_t>(GetWindowTextW(edit, current.data(), static_cast<int>(current.size()))));
    form_.ModalWindowOpened();
    if (const auto folder = ChooseFolder(hwnd_, Widen(form_.edPath.DialogText), current)) {
        SetWindowTextW(edit, folder->c_str());
    }
    Dispatch([this] { form_.ModalWindowClosed(); });
    if (hwnd_) SetFocus(edit);
}

// The focus goes back to the control that had it when the window was left.
void MainWindow::OnActivate(WPARAM state) {
    if (LOWORD(state) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        return;
    }
    if (HIWORD(state)) return;  // activated while minimised: nothing to focus yet
    const HWND target = lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_)
                            ? lastFocus_
                            : controls_[MainControl::btnZatwierdz];
    SetFocus(target);
}

LRESULT MainWindow::OnControlColour(HDC dc, HWND control, bool editColour) {
    const auto which = controls_.Find(control);
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    // Edits, the read-only memo too, keep the window colour behind the text.
    if (editColour || which == MainControl::mKomunikaty) {
        SetTextColor(dc, which ? controls_.TextColour(*which).value_or(windowText) : windowText);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    COLORREF text = which ? controls_.TextColour(*which).value_or(windowText) : windowText;
    if (which == MainControl::rUtl && link_.Hot()) text = HotLinkColour;
    SetTextColor(dc, text);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}
