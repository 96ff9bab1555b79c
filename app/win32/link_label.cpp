#include "app/win32/link_label.h"

#include <commctrl.h>

namespace {
constexpr UINT_PTR SubclassId = 1;
}

void LinkLabel::Attach(HWND label) {
    SetWindowSubclass(label, Proc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void LinkLabel::SetHot(HWND h, bool hot) {
    if (hot_ == hot) return;
    hot_ = hot;
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT CALLBACK LinkLabel::Proc(HWND h, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto& link = *reinterpret_cast<LinkLabel*>(self);
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_MOUSEMOVE:
        if (!link.hot_) {
            // Ask for WM_MOUSELEAVE so the colour comes back when the mouse goes.
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, h, 0};
            TrackMouseEvent(&track);
            link.SetHot(h, true);
        }
        break;
    case WM_MOUSELEAVE:
        link.SetHot(h, false);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(h, Proc, SubclassId);
        break;
    }
    return DefSubclassProc(h, message, wp, lp);
}
