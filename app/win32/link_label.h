#pragma once
#include <windows.h>

// Makes a notifying static behave as a link: a hand cursor over it, and a hot
// state while the mouse is over it that the owner reads when it picks the
// text colour. Clicks still reach the owner as STN_CLICKED.
class LinkLabel {
public:
    LinkLabel() = default;
    LinkLabel(const LinkLabel&) = delete;
    LinkLabel& operator=(const LinkLabel&) = delete;

    void Attach(HWND label);
    bool Hot() const { return hot_; }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
    void SetHot(HWND h, bool hot);

    bool hot_ = false;
};
