#include "view/win32/control_sync.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/text.h"

namespace {
std::string WindowText(HWND h) {
    const int length = GetWindowTextLengthW(h);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(h, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Narrow(text);
}
}  // namespace

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

void SyncedControl::Attach(HWND window, std::optional<std::string> text, bool visible, bool enabled) {
    *this = SyncedControl{};
    window_ = window;
    if (text) text_.Record(*text);
    visible_.Record(visible);
    enabled_.Record(enabled);
}

void SyncedControl::Attach(HWND window) {
    *this = SyncedControl{};
    window_ = window;
}

void SyncedControl::PushText(const std::string& text) {
    if (text_.Record(text)) SetWindowTextW(window_, Widen(text).c_str());
}

void SyncedControl::PushLines(const std::vector<std::string>& lines) { PushText(JoinLines(lines)); }

void SyncedControl::PushColour(TColor colour) {
    if (colour_.Record(colour)) InvalidateRect(window_, nullptr, TRUE);
}

void SyncedControl::PushEnabled(bool enabled) {
    if (enabled_.Record(enabled)) EnableWindow(window_, enabled ? TRUE : FALSE);
}

bool SyncedControl::PushVisible(bool visible) {
    if (!visible_.Record(visible)) return false;
    ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
    return true;
}

void SyncedControl::PushState(const TControl& state) {
    PushEnabled(state.Enabled);
    PushVisible(state.Visible);
}

void SyncedControl::PushItems(const std::vector<std::string>& items, int index) {
    if (items_.Record(items)) {
        SendMessageW(window_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : items)
            SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        index_.Forget();
    }
    if (index_.Record(index)) SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SyncedControl::PushChecked(bool checked) {
    if (checked_.Record(checked)) SendMessageW(window_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SyncedControl::PushPosition(int position) {
    if (position_.Record(position)) SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void SyncedControl::PullText(std::string& text) {
    std::string shown = WindowText(window_);
    if (text_.Record(shown)) text = std::move(shown);
}

void SyncedControl::PullIndex(int& index) {
    const int shown = static_cast<int>(SendMessageW(window_, CB_GETCURSEL, 0, 0));
    if (index_.Record(shown)) index = shown;
}

void SyncedControl::PullChecked(bool& checked) {
    const bool shown = SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (checked_.Record(shown)) checked = shown;
}

std::optional<COLORREF> SyncedControl::TextColour() const {
    const std::optional<TColor>& colour = colour_.Value();
    if (!colour) return std::nullopt;
    if (colour->kind == TColor::Kind::SystemWindowText) return GetSysColor(COLOR_WINDOWTEXT);
    return RGB(colour->r, colour->g, colour->b);
}

void PushControl(SyncedControl& control, const TLabel& state) {
    control.PushText(state.Caption);
    control.PushColour(state.FontColor);
    control.PushState(state);
}

void PushControl(SyncedControl& control, const TButton& state) {
    control.PushText(state.Caption);
    control.PushState(state);
}

void PushControl(SyncedControl& control, const TGroupBox& state) {
    control.PushText(state.Caption);
    control.PushState(state);
}

void PushControl(SyncedControl& control, const TEdit& state) {
    control.PushText(state.Text);
    control.PushColour(state.FontColor);
    control.PushState(state);
}

void PushControl(SyncedControl& control, const TComboBox& state) {
    control.PushItems(state.Items, state.ItemIndex);
    control.PushState(state);
}

void PushControl(SyncedControl& control, const TMemo& state) {
    control.PushLines(state.Lines);
    control.PushState(state);
}
