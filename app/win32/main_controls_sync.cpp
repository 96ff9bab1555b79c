// The main window's form state to its real controls and the user's input
// back, each control through its SyncedControl: only what changed since the
// last exchange is touched, so the window does not flicker.
#include "app/win32/main_controls.h"

#include <type_traits>

namespace {
// The edit's folder button shows and enables with its edit.
void PushControl(SyncedControl& control, const BrowseButtonOf& state) { control.PushState(*state.edit); }
}  // namespace

MainControls::FirstShown MainControls::Initial(const ControlState& state) {
    FirstShown shown;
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
        if (!controls_[i].Handle()) continue;
        std::visit(
            [&](const auto& state) {
                if constexpr (std::is_pointer_v<std::decay_t<decltype(state)>>)
                    PushControl(controls_[i], *state);
                else
                    PushControl(controls_[i], state);
            },
            state_[i]);
    }
}

void MainControls::PullInput() {
    for (std::size_t i = 0; i < MainControlCount; ++i) {
        if (!controls_[i].Handle()) continue;
        if (auto* edit = std::get_if<TEdit*>(&state_[i]))
            controls_[i].PullText((*edit)->Text);
        else if (auto* combo = std::get_if<TComboBox*>(&state_[i]))
            controls_[i].PullIndex((*combo)->ItemIndex);
    }
}

std::optional<COLORREF> MainControls::TextColour(MainControl c) const { return controls_[Index(c)].TextColour(); }
