#include "app/win32/main_window.h"

#include <exception>

#include "app/win32/folder_chooser.h"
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

MainWindow::MainWindow(TfrmMain& form) : form_(form) {
    // A box of a handler opens on a window that shows the steps before it.
    form_.OnBeforeMessageBox = [this] {
        if (Window()) PushChanges();
    };
}

MainWindow::~MainWindow() {
    form_.OnBeforeMessageBox = nullptr;
    if (const HWND window = Window()) DestroyWindow(window);
}

void MainWindow::Create(HINSTANCE instance) {
    shownCaption_ = form_.Caption;
    CreateObjectWindow(Class,
                       {Widen(shownCaption_).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        OuterWidth, OuterHeight},
                       instance);
}

void MainWindow::PullInput() { controls_.PullInput(); }

// A tick held back while the handler ran comes now.
void MainWindow::HandlerEnded() { form_.HandlerEnded(); }

void MainWindow::ShowHandlerError(const std::exception& error) { form_.ShowHandlerError(error); }

void MainWindow::PushChanges() {
    controls_.Push();
    PushCaption();
}

// The window closes only when the outermost handler has finished.
void MainWindow::DispatchEnded(bool outermost) {
    if (outermost && form_.CloseRequested && Window()) DestroyWindow(Window());
}

void MainWindow::RunFormShow() {
    Dispatch([this] { form_.FormShow(); });
}

void MainWindow::Show(int showCommand) {
    const HWND window = Window();
    if (!window) return;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    SetFocus(controls_[MainControl::btnZatwierdz]);
}

int MainWindow::RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        PreviewKey(message);
        // Tab and the arrow keys move between the controls as in a dialog.
        if (Window() && IsDialogMessageW(Window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// Key preview: the form sees every key of the window before the control with
// the focus does; the key is never consumed.
void MainWindow::PreviewKey(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return;
    const HWND window = Window();
    if (!window || (message.hwnd != window && !IsChild(window, message.hwnd))) return;
    const auto key = static_cast<std::uint16_t>(message.wParam);
    const TShiftState shift{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
    Dispatch([&] { form_.FormKeyDown(key, shift); });
}

void MainWindow::PushCaption() {
    if (shownCaption_ == form_.Caption) return;
    SetWindowTextW(Window(), Widen(form_.Caption).c_str());
    shownCaption_ = form_.Caption;
}

void MainWindow::Detached() { controls_.Forget(); }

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
    case WM_DESTROY:
        boxOwner_.reset();
        KillTimer(Window(), TimerId);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Window(), message, wp, lp);
}

bool MainWindow::OnCreate() {
    const HWND window = Window();
    boxOwner_.emplace(window);
    fonts_ = std::make_unique<MainFonts>(Dpi());
    // The controls are made where the layout puts them; the WM_SIZE that
    // follows creation finds the layout done.
    RECT client{};
    GetClientRect(window, &client);
    laidOutFor_ = LayoutInputs{client.right, client.bottom, Dpi()};
    layout_ = ComputeMainLayout(client.right, client.bottom, Dpi());
    if (!controls_.Create(window, form_, *fonts_, layout_)) return false;
    link_.Attach(controls_[MainControl::rUtl]);
    LoadPictures();
    // The timer runs from the window's creation; its ticks wait for the loop.
    if (form_.Timer.Enabled) SetTimer(window, TimerId, form_.Timer.Interval, nullptr);
    return true;
}

// Fonts, pictures and layout for the new DPI. The old fonts stay alive until
// the controls have the new ones.
void MainWindow::DpiChanged() {
    retiredFonts_ = std::move(fonts_);
    fonts_ = std::make_unique<MainFonts>(Dpi());
    controls_.SetFonts(*fonts_);
    LoadPictures();
    RECT client{};
    GetClientRect(Window(), &client);
    OnSize(client.right, client.bottom);
}

void MainWindow::LoadPictures() {
    const HWND window = Window();
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    ReplaceIcon(zatwierdzIcon_, LoadIconForDpi(instance, IDI_ZATWIERDZ, ZatwierdzIconSize, Dpi()), [&](HICON icon) {
        SendMessageW(controls_[MainControl::btnZatwierdz], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    });
    ReplaceIcon(zamknijIcon_, LoadIconForDpi(instance, IDI_ZAMKNIJ, ZamknijIconSize, Dpi()), [&](HICON icon) {
        SendMessageW(controls_[MainControl::Button1], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    });
    ReplaceIcon(bigIcon_, LoadIconForDpi(instance, IDI_USTAWNIK, BigIconSize, Dpi()), [&](HICON icon) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    });
    ReplaceIcon(smallIcon_, LoadIconForDpi(instance, IDI_USTAWNIK, SmallIconSize, Dpi()), [&](HICON icon) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    });
}

void MainWindow::OnSize(int width, int height) {
    const LayoutInputs inputs{width, height, Dpi()};
    if (laidOutFor_ == inputs) return;
    laidOutFor_ = inputs;
    layout_ = ComputeMainLayout(width, height, Dpi());
    controls_.Place(layout_);
    InvalidateRect(Window(), nullptr, TRUE);  // the panel bevels follow the width
}

void MainWindow::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Window(), &paint);
    for (const LayoutRect& panel : {layout_.Panel1, layout_.Panel2}) {
        RECT r = ToRect(panel);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
    EndPaint(Window(), &paint);
}

void MainWindow::OnCommand(int id, int code) {
    const auto control = MainControls::FromCommandId(id);
    // While a long operation shows its progress window this window is
    // disabled; a click that still arrives (posted) must not start another.
    if (!control || !IsWindowEnabled(Window())) return;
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
        if (code == BN_KILLFOCUS) PostMessageW(Window(), WM_EDPATH_LEFT, 0, 0);
        break;
    case edPath: if (code == EN_KILLFOCUS) PostMessageW(Window(), WM_EDPATH_LEFT, 0, 0); break;
    default: break;
    }
}

// The edit and its folder button are one field: the focus moving between
// them (a click on "...") is not leaving it, so no diagnosis and no path
// message comes before the chooser. Leaving for another window of the
// program (a box, the chooser) is not leaving either.
void MainWindow::OnPathFieldLeft() {
    const HWND focus = GetFocus();
    if (!focus || !IsChild(Window(), focus)) return;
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
    if (const auto folder = ChooseFolder(Window(), Widen(form_.edPath.DialogText), current)) {
        SetWindowTextW(edit, folder->c_str());
    }
    Dispatch([this] { form_.ModalWindowClosed(); });
    if (Window()) SetFocus(edit);
}

// The focus goes back to the control that had it when the window was left.
void MainWindow::OnActivate(WPARAM state) {
    if (LOWORD(state) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(Window(), focus)) lastFocus_ = focus;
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
