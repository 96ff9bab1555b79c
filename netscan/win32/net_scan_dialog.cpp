#include "netscan/win32/net_scan_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "common/dpi_scale.h"
#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/text.h"
#include "platform/win32/window_dpi.h"
#include "resources/resource_ids.h"
#include "view/win32/guarded_call.h"
#include "view/win32/object_window.h"

namespace {
// The program's own icon in the caption, as in the main window.
const WindowClass Class{L"TQelFoNetScan", IDC_ARROW, IDI_USTAWNIK};
// The worker's call is waiting (WPARAM: its number, LPARAM: 0).
constexpr UINT WM_NETSCAN_RUN = WM_APP + 2;
constexpr int FirstControlId = 200;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

struct ControlKind {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

ControlKind KindOf(ScanControl c) {
    using enum ScanControl;
    switch (c) {
    case Label1: return {L"STATIC", SS_LEFTNOWORDWRAP, 0};
    case cbIP: return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case btnOK: case btnStart: case btnStop: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case grid:
        return {WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case pbScan: return {PROGRESS_CLASSW, 0, 0};
    case cbAllComp: case cbDetails: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    default: return {L"STATIC", 0, 0};
    }
}

std::string CaptionOf(const TQelFoNetScan& f, ScanControl c) {
    using enum ScanControl;
    switch (c) {
    case Label1: return f.Label1.Caption;
    case btnOK: return f.btnOK.Caption;
    case btnStart: return f.btnStart.Caption;
    case btnStop: return f.btnStop.Caption;
    case cbAllComp: return f.cbAllComp.Caption;
    case cbDetails: return f.cbDetails.Caption;
    default: return {};
    }
}
}  // namespace

NetScanDialog::NetScanDialog(TQelFoNetScan& form, MessageBoxes& messages) : form_(form), messages_(messages) {}

NetScanDialog::~NetScanDialog() {
    form_.AttachHost(nullptr);
    if (const HWND h = hwnd_.load()) DestroyWindow(h);
}

template <typename Handler>
void NetScanDialog::Dispatch(Handler&& handler) {
    if (!hwnd_.load()) return;
    PullInput();
    CallGuarded(messages_, handler);
    if (hwnd_.load()) Push();
    if (form_.ModalResult != mrNone) closing_ = true;
}

void NetScanDialog::RunOnDialogThread(const std::function<void()>& work) {
    const HWND h = hwnd_.load();
    if (!h) return;
    if (GetCurrentThreadId() == thread_) {
        Dispatch(work);
        return;
    }
    const std::shared_ptr<PendingCall> call = call_;
    const std::lock_guard caller(call->callerLock);
    WPARAM number;
    {
        const std::lock_guard slot(call->slotLock);
        number = ++call->lastNumber;
        if (number == 0) number = ++call->lastNumber;  // 0 is never a call
        call->work = &work;
        call->number = number;
        call->taken = call->done = false;
    }
    SendMessageW(h, WM_NETSCAN_RUN, number, 0);
    // The send can come back while the work still runs (a copy of the message
    // from elsewhere started it, and a box inside it served ours): the work
    // refers to this thread's data, so wait for its end. From here on this
    // window may be gone: only the shared slot is touched.
    std::unique_lock slot(call->slotLock);
    if (call->taken) call->finished.wait(slot, [&] { return call->done; });
    call->work = nullptr;
    call->number = 0;
}

void NetScanDialog::RunPendingCall(WPARAM number, LPARAM rest) {
    const std::function<void()>* work = nullptr;
    {
        const std::lock_guard slot(call_->slotLock);
        if (rest != 0 || number == 0 || number != call_->number || !call_->work || call_->taken) return;
        work = call_->work;
        call_->taken = true;
    }
    Dispatch(*work);
    {
        const std::lock_guard slot(call_->slotLock);
        call_->done = true;
    }
    call_->finished.notify_all();
}

int NetScanDialog::ShowModal() {
    // The main window, also when the program is not in front.
    const HWND owner = MessageBoxOwner::Current() ? MessageBoxOwner::Current() : GetActiveWindow();
    thread_ = GetCurrentThreadId();
    dpi_ = DpiForNewWindow();
    CreateObjectWindow(*this, Class,
                       {Widen(form_.Caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        ScaleForDpi(ScanDialogWidth, dpi_), ScaleForDpi(ScanDialogHeight, dpi_), owner},
                       Instance());
    // Boxes raised while the dialog is open belong to it, not to the main
    // window hidden behind it.
    const MessageBoxOwner boxOwner(hwnd_.load());
    form_.AttachHost(this);
    if (owner) EnableWindow(owner, FALSE);
    // The sweep starts as the dialog shows: it appears with Start disabled.
    Dispatch([this] { form_.FormShow(); });
    if (hwnd_.load() && !closing_) {
        ShowWindow(hwnd_.load(), SW_SHOW);
        UpdateWindow(hwnd_.load());
        SetFocus(Control(ScanControl::grid));
    }

    MSG message;
    while (!closing_ && hwnd_.load()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the outer loop
            break;
        }
        if (IsDialogMessageW(hwnd_.load(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hwnd_.load())
        Dispatch([this] { form_.FormClose(); });
    else
        CallGuarded(messages_, [this] { form_.FormClose(); });
    // Gone from the screen at once; the owner first, so that it, not another
    // program, becomes the active window. Its input waits until we return.
    if (owner) EnableWindow(owner, TRUE);
    if (const HWND h = hwnd_.load()) ShowWindow(h, SW_HIDE);
    WaitForWorker();
    form_.AttachHost(nullptr);
    if (const HWND h = hwnd_.load()) DestroyWindow(h);
    if (owner) SetActiveWindow(owner);
    return form_.ModalResult == mrNone ? mrCancel : form_.ModalResult;
}

// The stopped worker still probes the hosts found and fills the list through
// this window: serve its sent messages until it needs the window no more.
void NetScanDialog::WaitForWorker() {
    while (form_.WorkerNeedsDialog()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void NetScanDialog::Detached() {
    hwnd_ = nullptr;
    controls_.fill(nullptr);
}

LRESULT NetScanDialog::HandleMessage(UINT message, WPARAM wp, LPARAM lp) {
    const HWND h = hwnd_.load();
    switch (message) {
    case WM_CREATE:
        return CreateControls() ? 0 : -1;
    case WM_SIZE:
        Relayout();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(h, &paint);
        RECT client;
        GetClientRect(h, &client);
        const ScanLayout l = ComputeScanLayout(client.right, client.bottom, dpi_, form_.pbScan.Visible);
        for (const ScanRect& p : {l.Panel1, l.Panel2}) {
            RECT r{p.x, p.y, p.x + p.width, p.y + p.height};
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        }
        EndPaint(h, &paint);
        return 0;
    }
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_NETSCAN_SOCKET:
        Dispatch([&] { form_.WMNetScanSocket(static_cast<std::uintptr_t>(wp), LOWORD(lp)); });
        return 0;
    case WM_NETSCAN_RUN:
        RunPendingCall(wp, lp);
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wp);
        ApplyFont();
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(h, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        Relayout();
        return 0;
    }
    case WM_CLOSE:
        closing_ = true;
        if (form_.ModalResult == mrNone) form_.ModalResult = mrCancel;
        return 0;
    }
    return DefWindowProcW(h, message, wp, lp);
}

bool NetScanDialog::CreateControls() {
    dpi_ = DpiForWindow(hwnd_.load());
    for (std::size_t i = 0; i < ScanControlCount; ++i) {
        const auto c = static_cast<ScanControl>(i);
        const ControlKind kind = KindOf(c);
        controls_[i] = CreateWindowExW(kind.exStyle, kind.windowClass, Widen(CaptionOf(form_, c)).c_str(),
                                       WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, hwnd_.load(),
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + i)),
                                       Instance(), nullptr);
        if (!controls_[i]) return false;
    }
    SendMessageW(Control(ScanControl::grid), LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    SendMessageW(Control(ScanControl::pbScan), PBM_SETRANGE32, 0, 100);
    ApplyFont();
    Push();
    return true;
}

void NetScanDialog::ApplyFont() {
    font_.reset(CreateFontW(-ScaleForDpi(13, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            L"Arial"));
    for (const HWND c : controls_)
        if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

void NetScanDialog::Relayout() {
    const HWND h = hwnd_.load();
    if (!h || !controls_[0]) return;
    RECT client;
    GetClientRect(h, &client);
    const ScanLayout l = ComputeScanLayout(client.right, client.bottom, dpi_, form_.pbScan.Visible);
    for (std::size_t i = 0; i < ScanControlCount; ++i) {
        const ScanRect& r = l.controls[i];
        MoveWindow(controls_[i], r.x, r.y, r.width, r.height, TRUE);
    }
    FitColumns();
    InvalidateRect(h, nullptr, TRUE);
}

void NetScanDialog::OnCommand(int id, int code) {
    const int index = id - FirstControlId;
    if (index < 0 || index >= static_cast<int>(ScanControlCount)) return;
    using enum ScanControl;
    switch (static_cast<ScanControl>(index)) {
    case btnStart: if (code == BN_CLICKED) Dispatch([this] { form_.btnStartClick(); }); break;
    case btnStop: if (code == BN_CLICKED) Dispatch([this] { form_.btnStopClick(); }); break;
    case btnOK: if (code == BN_CLICKED) Dispatch([this] { form_.btnOKClick(); }); break;
    case cbAllComp: case cbDetails: if (code == BN_CLICKED) Dispatch([this] { form_.cbAllCompClick(); }); break;
    case cbIP: if (code == CBN_SELCHANGE) Dispatch([this] { form_.cbIPPropertiesChange(); }); break;
    default: break;
    }
}

LRESULT NetScanDialog::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == Control(ScanControl::grid) && header.code == NM_DBLCLK &&
        reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0)
        Dispatch([this] { form_.gtvComputersCellDblClick(); });
    return 0;
}

void NetScanDialog::PullInput() {
    if (!controls_[0]) return;
    const auto checked = [&](ScanControl c) {
        return SendMessageW(Control(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    form_.cbAllComp.Checked = checked(ScanControl::cbAllComp);
    form_.cbDetails.Checked = checked(ScanControl::cbDetails);
    shown_.allChecked = form_.cbAllComp.Checked;
    shown_.detailsChecked = form_.cbDetails.Checked;
    const int index = static_cast<int>(SendMessageW(Control(ScanControl::cbIP), CB_GETCURSEL, 0, 0));
    if (shown_.comboIndex != index) form_.cbIP.ItemIndex = shown_.comboIndex.emplace(index);
    const int focused = static_cast<int>(SendMessageW(Control(ScanControl::grid), LVM_GETNEXTITEM,
                                                      static_cast<WPARAM>(-1), LVNI_SELECTED));
    form_.gtvComputers.FocusedRow = focused;
    shown_.focused = focused;
}

void NetScanDialog::Push() {
    if (!controls_[0]) return;
    using enum ScanControl;
    const auto enable = [&](ScanControl c, bool on, std::optional<bool>& shown) {
        if (shown == on) return;
        EnableWindow(Control(c), on ? TRUE : FALSE);
        shown = on;
    };
    enable(btnStart, form_.btnStart.Enabled, shown_.startEnabled);
    enable(btnStop, form_.btnStop.Enabled, shown_.stopEnabled);
    if (shown_.okVisible != form_.btnOK.Visible) {
        ShowWindow(Control(btnOK), form_.btnOK.Visible ? SW_SHOWNA : SW_HIDE);
        shown_.okVisible = form_.btnOK.Visible;
    }
    const auto check = [&](ScanControl c, bool on, std::optional<bool>& shown) {
        if (shown == on) return;
        SendMessageW(Control(c), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        shown = on;
    };
    check(cbAllComp, form_.cbAllComp.Checked, shown_.allChecked);
    check(cbDetails, form_.cbDetails.Checked, shown_.detailsChecked);
    if (shown_.progress != form_.pbScan.Position) {
        SendMessageW(Control(pbScan), PBM_SETPOS, static_cast<WPARAM>(form_.pbScan.Position), 0);
        shown_.progress = form_.pbScan.Position;
    }
    if (shown_.progressVisible != form_.pbScan.Visible) {
        ShowWindow(Control(pbScan), form_.pbScan.Visible ? SW_SHOWNA : SW_HIDE);
        shown_.progressVisible = form_.pbScan.Visible;
        Relayout();  // the list takes the bar's place
    }
    const HWND combo = Control(cbIP);
    if (shown_.comboItems != form_.cbIP.Items) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : form_.cbIP.Items)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        shown_.comboItems = form_.cbIP.Items;
        shown_.comboIndex.reset();
    }
    if (shown_.comboIndex != form_.cbIP.ItemIndex) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(form_.cbIP.ItemIndex), 0);
        shown_.comboIndex = form_.cbIP.ItemIndex;
    }
    PushGrid();
}

void NetScanDialog::PushGrid() {
    const HWND list = Control(ScanControl::grid);
    const std::vector<TGridColumn>& columns = form_.gtvComputers.Columns;
    std::vector<bool> visible;
    for (const TGridColumn& c : columns) visible.push_back(c.Visible);
    if (shown_.columns != visible) {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
        }
        int at = 0;
        for (const TGridColumn& c : columns) {
            if (!c.Visible) continue;
            std::wstring caption = Widen(c.Caption);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = caption.data();
            column.cx = ScaleForDpi(c.Width, dpi_);
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(&column));
        }
        shown_.columns = visible;
        shown_.rows.reset();
        FitColumns();
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    if (shown_.rows != form_.gtvComputers.Rows) {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        int row = 0;
        for (const TGridRow& cells : form_.gtvComputers.Rows) {
            int sub = 0;
            for (std::size_t col = 0; col < cells.size() && col < visible.size(); ++col) {
                if (!visible[col]) continue;
                std::wstring text = Widen(cells[col]);
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = row;
                item.iSubItem = sub;
                item.pszText = text.data();
                SendMessageW(list, sub == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW,
                             sub == 0 ? 0 : static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
                ++sub;
            }
            ++row;
        }
        shown_.rows = form_.gtvComputers.Rows;
        shown_.focused.reset();
        FitColumns();
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    if (shown_.focused != form_.gtvComputers.FocusedRow) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = 0;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        if (form_.gtvComputers.FocusedRow >= 0) {
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(form_.gtvComputers.FocusedRow),
                         reinterpret_cast<LPARAM>(&state));
        }
        shown_.focused = form_.gtvComputers.FocusedRow;
    }
}

// The shown columns share the list's width in the proportions of their
// design, each at least as wide as its caption and its cells.
void NetScanDialog::FitColumns() {
    const HWND list = Control(ScanControl::grid);
    if (!list) return;
    const auto textWidth = [&](const std::string& text) {
        return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(Widen(text).c_str())));
    };
    const std::vector<TGridColumn>& columns = form_.gtvComputers.Columns;
    std::vector<int> design, minimums;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].Visible) continue;
        int widest = textWidth(columns[c].Caption);
        for (const TGridRow& row : form_.gtvComputers.Rows) widest = std::max(widest, textWidth(row[c]));
        design.push_back(columns[c].Width);
        minimums.push_back(widest + ScaleForDpi(14, dpi_));
    }
    RECT client;
    GetClientRect(list, &client);
    const std::vector<int> widths = FillColumnWidths(design, minimums, client.right);
    for (std::size_t i = 0; i < widths.size(); ++i)
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(widths[i], 0));
}

int Win32NetScanWindow::ShowModal(TQelFoNetScan& form) {
    NetScanDialog dialog(form, messages_);
    return dialog.ShowModal();
}
