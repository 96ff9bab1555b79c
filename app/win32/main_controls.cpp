#include "app/win32/main_controls.h"

#include <commctrl.h>

#include "platform/win32/text.h"

namespace {
struct ControlKind {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
    FontKind font;
};

// Every child clips its siblings, so a control never paints over one that
// lies above it (the frame of a group box, the label under "Kopiuj").
constexpr DWORD Child = WS_CHILD | WS_CLIPSIBLINGS;
constexpr DWORD Label = Child | SS_LEFT | SS_NOPREFIX;
constexpr DWORD Button = Child | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD Frame = Child | BS_GROUPBOX;
constexpr DWORD DropDownList = Child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

ControlKind KindOf(MainControl c) {
    using enum MainControl;
    switch (c) {
    case Label2: case Label3: case lIB: case lFB: case lZapora: case lZaporaInfo:
        return {L"Static", Label, 0, FontKind::Bold};
    case lgds32:
        return {L"Static", Child | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, FontKind::Bold};
    case lKom:
        return {L"Static", Child | SS_CENTER | SS_NOPREFIX, 0, FontKind::Verdict};
    case rUtl:
        return {L"Static", Label | SS_NOTIFY, 0, FontKind::Link};
    case Label1: case Label4: case Label5: case Label6: case lIBVersion: case lFBVersion:
        return {L"Static", Label, 0, FontKind::Normal};
    case cbSerwer: case cbIP:
        return {L"ComboBox", DropDownList, 0, FontKind::Normal};
    case edPath:
        return {L"Edit", Child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, FontKind::Normal};
    case mKomunikaty:
        return {L"Edit", Child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE, FontKind::Normal};
    case GroupBox1: case GroupBox3: case gbZapora: case GroupBox2:
        return {L"Button", Frame, 0, FontKind::Normal};
    case edPathBrowse:
        // Tells when the focus leaves it: the edit and its button are one field.
        return {L"Button", Button | BS_NOTIFY, 0, FontKind::Normal};
    case btnZatwierdz: case btnFind: case btnPort: case btnCopy: case Button1:
    case Count:
        break;
    }
    return {L"Button", Button, 0, FontKind::Normal};
}

bool IsFrame(MainControl c) {
    using enum MainControl;
    return c == GroupBox1 || c == GroupBox3 || c == gbZapora || c == GroupBox2;
}

// A group box paints only its frame and caption; the window clips its
// children and does not paint beneath them, so the frame fills its own inside.
LRESULT CALLBACK FrameBackground(HWND h, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        RECT r{};
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(h, FrameBackground, id);
    return DefSubclassProc(h, message, wp, lp);
}

// Tab leaves the read-only memo for the next control instead of going into it.
LRESULT CALLBACK TabLeaves(HWND h, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (message == WM_GETDLGCODE) {
        const auto* key = reinterpret_cast<const MSG*>(lp);
        LRESULT code = DefSubclassProc(h, message, wp, lp) & ~DLGC_WANTTAB;
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB) code &= ~DLGC_WANTALLKEYS;
        return code;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(h, TabLeaves, id);
    return DefSubclassProc(h, message, wp, lp);
}

ControlState StateOf(TfrmMain& f, MainControl c) {
    using enum MainControl;
    switch (c) {
    case Label1: return &f.Label1;
    case cbSerwer: return &f.cbSerwer;
    case btnZatwierdz: return &f.btnZatwierdz;
    case Label4: return &f.Label4;
    case edPath: return &f.edPath;
    case edPathBrowse: return BrowseButtonOf{&f.edPath};
    case Label5: return &f.Label5;
    case cbIP: return &f.cbIP;
    case Label2: return &f.Label2;
    case lIB: return &f.lIB;
    case lIBVersion: return &f.lIBVersion;
    case Label3: return &f.Label3;
    case lFB: return &f.lFB;
    case lFBVersion: return &f.lFBVersion;
    case btnFind: return &f.btnFind;
    case GroupBox1: return &f.GroupBox1;
    case lKom: return &f.lKom;
    case Label6: return &f.Label6;
    case mKomunikaty: return &f.mKomunikaty;
    case GroupBox3: return &f.GroupBox3;
    case lZapora: return &f.lZapora;
    case lZaporaInfo: return &f.lZaporaInfo;
    case btnPort: return &f.btnPort;
    case gbZapora: return &f.gbZapora;
    case btnCopy: return &f.btnCopy;
    case lgds32: return &f.lgds32;
    case GroupBox2: return &f.GroupBox2;
    case rUtl: return static_cast<TLabel*>(&f.rUtl);
    case Button1: case Count: break;
    }
    return &f.Button1;
}
}  // namespace

bool MainControls::Create(HWND parent, TfrmMain& form, const MainFonts& fonts, const MainLayout& layout) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        const auto c = static_cast<MainControl>(i);
        const ControlKind kind = KindOf(c);
        state_[i] = StateOf(form, c);
        const FirstShown first = Initial(state_[i]);
        const std::wstring text = c == MainControl::edPathBrowse ? L"..." : Widen(first.text.value_or(""));
        const DWORD style = kind.style | (first.visible ? WS_VISIBLE : 0) | (first.enabled ? 0 : WS_DISABLED);
        const LayoutRect& r = layout.controls[i];
        const HWND h = CreateWindowExW(kind.exStyle, kind.windowClass, text.c_str(), style, r.x, r.y, r.width,
                                       r.height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(CommandId(c))), instance,
                                       nullptr);
        if (!h) return false;
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[kind.font]), FALSE);
        if (IsFrame(c)) SetWindowSubclass(h, FrameBackground, 0, 0);
        if (c == MainControl::mKomunikaty) SetWindowSubclass(h, TabLeaves, 0, 0);
        controls_[i].Attach(h, first.text, first.visible, first.enabled);
    }
    // The combo boxes' items and the labels' colours.
    Push();
    return true;
}

void MainControls::SetFonts(const MainFonts& fonts) {
    for (std::size_t i = 0; i < MainControlCount; ++i)
        if (const HWND h = controls_[i].Handle())
            SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[KindOf(static_cast<MainControl>(i)).font]),
                         TRUE);
}

void MainControls::Forget() {
    for (SyncedControl& control : controls_) control.Forget();
}

std::optional<MainControl> MainControls::FromCommandId(int id) {
    const int index = id - FirstCommandId;
    if (index < 0 || index >= static_cast<int>(MainControlCount)) return std::nullopt;
    return static_cast<MainControl>(index);
}

std::optional<MainControl> MainControls::Find(HWND control) const {
    for (std::size_t i = 0; i < MainControlCount; ++i)
        if (controls_[i].Handle() == control && control) return static_cast<MainControl>(i);
    return std::nullopt;
}

void MainControls::Place(const MainLayout& layout) {
    HDWP positions = BeginDeferWindowPos(static_cast<int>(MainControlCount));
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        const LayoutRect& r = layout.controls[i];
        if (positions)
            positions = DeferWindowPos(positions, controls_[i].Handle(), nullptr, r.x, r.y, r.width, r.height,
                                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (positions) EndDeferWindowPos(positions);
}
