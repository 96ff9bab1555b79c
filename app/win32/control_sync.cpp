// Form state to the real controls and the user's input back, touching only
// what changed since the last exchange so the window does not flicker.
#include "app/win32/main_controls.h"

#include <type_traits>

#include "platform/win32/text.h"

namespace {
std::string WindowText(HWND h) {
    const int length = GetWindowTextLengthW(h);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(h, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return Narrow(text);
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

template <typename Shown>
void PushText(HWND h, const std::string& text, Shown& shown) {
    if (shown.text == text) return;
    SetWindowTextW(h, Widen(text).c_str());
    shown.text = text;
}

template <typename Shown>
void PushCommon(HWND h, const TControl& state, Shown& shown) {
    if (shown.enabled != state.Enabled) {
        EnableWindow(h, state.Enabled ? TRUE : FALSE);
        shown.enabled = state.Enabled;
    }
    if (shown.visible != state.Visible) {
        ShowWindow(h, state.Visible ? SW_SHOWNA : SW_HIDE);
        shown.visible = state.Visible;
    }
}

template <typename Shown>
void PushColour(HWND h, TColor colour, Shown& shown) {
    if (shown.colour == colour) return;
    shown.colour = colour;
    // The colour is handed out at paint time (WM_CTLCOLOR*); repaint to use it.
    InvalidateRect(h, nullptr, TRUE);
}
}  // namespace

void MainControls::Push(HWND h, const TLabel& s, Shown& shown) {
    PushText(h, s.Caption, shown);
    PushColour(h, s.FontColor, shown);
    PushCommon(h, s, shown);
}

void MainControls::Push(HWND h, const TButton& s, Shown& shown) {
    PushText(h, s.Caption, shown);
    PushCommon(h, s, shown);
}

void MainControls::Push(HWND h, const TGroupBox& s, Shown& shown) {
    PushText(h, s.Caption, shown);
    PushCommon(h, s, shown);
}

void MainControls::Push(HWND h, const TEdit& s, Shown& shown) {
    PushText(h, s.Text, shown);
    PushColour(h, s.FontColor, shown);
    PushCommon(h, s, shown);
}

void MainControls::Push(HWND h, const TComboBox& s, Shown& shown) {
    if (shown.items != s.Items) {
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : s.Items)
            SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
        shown.items = s.Items;
        shown.index.reset();
    }
    if (shown.index != s.ItemIndex) {
        SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(s.ItemIndex), 0);
        shown.index = s.ItemIndex;
    }
    PushCommon(h, s, shown);
}

void MainControls::Push(HWND h, const TMemo& s, Shown& shown) {
    PushText(h, JoinLines(s.Lines), shown);
    PushCommon(h, s, shown);
}

void MainControls::Push(HWND h, const BrowseButtonOf& s, Shown& shown) {
    PushCommon(h, *s.edit, shown);
}

MainControls::Shown MainControls::Initial(const ControlState& state) {
    Shown shown;
    std::visit(
        [&](const auto& s) {
            using State = std::decay_t<decltype(s)>;
            const TControl* common = nullptr;
            if constexpr (std::is_same_v<State, BrowseButtonOf>) {
                common = s.edit;
            } else {
                common = s;
                if constexpr (std::is_same_v<State, TLabel*>) shown.text = s->Caption;
                if constexpr (std::is_same_v<State, TButton*> || std::is_same_v<State, TGroupBox*>)
                    shown.text = s->Caption;
                if constexpr (std::is_same_v<State, TEdit*>) shown.text = s->Text;
                if constexpr (std::is_same_v<State, TMemo*>) shown.text = JoinLines(s->Lines);
            }
            shown.visible = common->Visible;
            shown.enabled = common->Enabled;
        },
        state);
    return shown;
}

void MainControls::Push() {
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        if (!hwnd_[i]) continue;
        std::visit(
            [&](const auto& state) {
                if constexpr (std::is_pointer_v<std::decay_t<decltype(state)>>)
                    Push(hwnd_[i], *state, shown_[i]);
                else
                    Push(hwnd_[i], state, shown_[i]);
            },
            state_[i]);
    }
}

void MainControls::PullInput() {
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        const HWND h = hwnd_[i];
        if (!h) continue;
        Shown& shown = shown_[i];
        if (auto* edit = std::get_if<TEdit*>(&state_[i])) {
            std::string text = WindowText(h);
            if (shown.text != text) {
                (*edit)->Text = text;
                shown.text = std::move(text);
            }
        } else if (auto* combo = std::get_if<TComboBox*>(&state_[i])) {
            const int index = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
            if (shown.index != index) {
                (*combo)->ItemIndex = index;
                shown.index = index;
            }
        }
    }
}

std::optional<COLORREF> MainControls::TextColour(MainControl c) const {
    const std::optional<TColor>& colour = shown_[Index(c)].colour;
    if (!colour) return std::nullopt;
    if (colour->kind == TColor::Kind::SystemWindowText) return GetSysColor(COLOR_WINDOWTEXT);
    return RGB(colour->r, colour->g, colour->b);
}
