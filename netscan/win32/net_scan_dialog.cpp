#include "netscan/win32/net_scan_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/message_boxes_win32.h"
#include "platform/win32/text.h"
#include "resources/resource_ids.h"
#include "view/application_error.h"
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
    if (const HWND h = Window()) DestroyWindow(h);
}

void NetScanDialog::ShowHandlerError(const std::exception& error) { ShowApplicationError(messages_, error); }

void NetScanDialog::DispatchEnded(bool) {
    if (form_.ModalResult != mrNone) closing_ = true;
}

void NetScanDialog::RunOnDialogThread(const std::function<void()>& work) {
    const HWND h = Window();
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
    CreateObjectWindow(Class,
                       {Widen(form_.Caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        ScanDialogWidth, ScanDialogHeight, owner},
                       Instance());
    // Boxes raised while the dialog is open belong to it, not to the main
    // window hidden behind it.
    const MessageBoxOwner boxOwner(Window());
    form_.AttachHost(this);
    if (owner) EnableWindow(owner, FALSE);
    // The sweep starts as the dialog shows: it appears with Start disabled.
    Dispatch([this] { form_.FormShow(); });
    if (Window() && !closing_) {
        ShowWindow(Window(), SW_SHOW);
        UpdateWindow(Window());
        SetFocus(Control(ScanControl::grid));
    }

    MSG message;
    while (!closing_ && Window()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));  // for the outer loop
            break;
        }
        if (IsDialogMessageW(Window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (Window())
        Dispatch([this] { form_.FormClose(); });
    else
        CallGuarded([this] { form_.FormClose(); }, [this](const std::exception& e) { ShowHandlerError(e); });
    // Gone from the screen at once; the owner first, so that it, not another
    // program, becomes the active window. Its input waits until we return.
    if (owner) EnableWindow(owner, TRUE);
    if (const HWND h = Window()) ShowWindow(h, SW_HIDE);
    WaitForWorker();
    form_.AttachHost(nullptr);
    if (const HWND h = Window()) DestroyWindow(h);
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
    for (SyncedControl& control : controls_) control.Forget();
}

LRESULT NetScanDialog::HandleMessage(UINT message, WPARAM wp, LPARAM lp) {
    const HWND h = Window();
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
        const ScanLayout l = ComputeScanLayout(client.right, client.bottom, Dpi(), form_.pbScan.Visible);
        for (const ScanRect& p : {l.Panel1, l.Panel2}) {
            RECT r{p.x, p.y, p.x + p.width, p.y + p.height};
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        }
        EndPaint(h, &paint);
        return 0;
    }
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_NETSCAN_SOCKET:
        Dispatch([&] { form_.WMNetScanSocket(static_cast<std::uintptr_t>(wp), LOWORD(lp)); });
        return 0;
    case WM_NETSCAN_RUN:
        RunPendingCall(wp, lp);
        return 0;
    case WM_CLOSE:
        closing_ = true;
        if (form_.ModalResult == mrNone) form_.ModalResult = mrCancel;
        return 0;
    }
    return DefWindowProcW(h, message, wp, lp);
}

bool NetScanDialog::CreateControls() {
    for (std::size_t i = 0; i < ScanControlCount; ++i) {
        const auto c = static_cast<ScanControl>(i);
        const ControlKind kind = KindOf(c);
        const HWND h = CreateWindowExW(kind.exStyle, kind.windowClass, Widen(CaptionOf(form_, c)).c_str(),
                                       WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, Window(),
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + i)),
                                       Instance(), nullptr);
        if (!h) return false;
        controls_[i].Attach(h);
    }
    SendMessageW(Control(ScanControl::grid), LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    SendMessageW(Control(ScanControl::pbScan), PBM_SETRANGE32, 0, 100);
    ApplyFont();
    PushChanges();
    return true;
}

void NetScanDialog::ApplyFont() {
    font_ = Font(DesignFont(L"Arial", 13, FW_NORMAL));
    for (const SyncedControl& c : controls_)
        if (c.Handle()) SendMessageW(c.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

void NetScanDialog::DpiChanged() {
    ApplyFont();
    Relayout();
}

void NetScanDialog::Relayout() {
    const HWND h = Window();
    if (!h || !controls_[0].Handle()) return;
    RECT client;
    GetClientRect(h, &client);
    const ScanLayout l = ComputeScanLayout(client.right, client.bottom, Dpi(), form_.pbScan.Visible);
    for (std::size_t i = 0; i < ScanControlCount; ++i) {
        const ScanRect& r = l.controls[i];
        MoveWindow(controls_[i].Handle(), r.x, r.y, r.width, r.height, TRUE);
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
    if (!controls_[0].Handle()) return;
    using enum ScanControl;
    Synced(cbAllComp).PullChecked(form_.cbAllComp.Checked);
    Synced(cbDetails).PullChecked(form_.cbDetails.Checked);
    Synced(cbIP).PullIndex(form_.cbIP.ItemIndex);
    const int focused = static_cast<int>(SendMessageW(Control(grid), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                      LVNI_SELECTED));
    if (focused_.Record(focused)) form_.gtvComputers.FocusedRow = focused;
}

void NetScanDialog::PushChanges() {
    if (!controls_[0].Handle()) return;
    using enum ScanControl;
    Synced(btnStart).PushEnabled(form_.btnStart.Enabled);
    Synced(btnStop).PushEnabled(form_.btnStop.Enabled);
    Synced(btnOK).PushVisible(form_.btnOK.Visible);
    Synced(cbAllComp).PushChecked(form_.cbAllComp.Checked);
    Synced(cbDetails).PushChecked(form_.cbDetails.Checked);
    Synced(pbScan).PushPosition(form_.pbScan.Position);
    if (Synced(pbScan).PushVisible(form_.pbScan.Visible)) Relayout();  // the list takes the bar's place
    Synced(cbIP).PushItems(form_.cbIP.Items, form_.cbIP.ItemIndex);
    PushGrid();
}

void NetScanDialog::PushGrid() {
    const HWND list = Control(ScanControl::grid);
    const std::vector<TGridColumn>& columns = form_.gtvComputers.Columns;
    std::vector<bool> visible;
    for (const TGridColumn& c : columns) visible.push_back(c.Visible);
    if (columns_.Record(visible)) {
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
            column.cx = Scale(c.Width);
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(&column));
        }
        rows_.Forget();
        FitColumns();
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    if (rows_.Record(form_.gtvComputers.Rows)) {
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
        focused_.Forget();
        FitColumns();
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    if (focused_.Record(form_.gtvComputers.FocusedRow)) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = 0;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        if (form_.gtvComputers.FocusedRow >= 0) {
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(form_.gtvComputers.FocusedRow),
                         reinterpret_cast<LPARAM>(&state));
        }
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
        minimums.push_back(widest + Scale(14));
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
