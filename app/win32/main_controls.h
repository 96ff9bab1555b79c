#pragma once
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "app/uMain.h"
#include "app/win32/main_fonts.h"
#include "app/win32/main_layout.h"
#include "view/win32/control_sync.h"

// The edit's folder button shows and enables with the edit it belongs to.
struct BrowseButtonOf {
    TDirectoryEdit* edit;
};

// The form state a child window shows.
using ControlState =
    std::variant<TLabel*, TButton*, TGroupBox*, TEdit*, TComboBox*, TMemo*, BrowseButtonOf>;

// The real child windows of the main window, and what each of them last
// showed of the form: a push after a handler touches only what it changed,
// and a pull takes only what the user changed since.
class MainControls {
public:
    // Each control is made in its place, with the text, visibility and
    // enabled state the form gives it now: moving, filling and showing 29
    // windows one by one afterwards costs start-up a visible time under Wine.
    // False when a control could not be made; GetLastError tells why.
    bool Create(HWND parent, TfrmMain& form, const MainFonts& fonts, const MainLayout& layout);
    void Forget();  // the windows are gone

    HWND operator[](MainControl c) const { return controls_[Index(c)].Handle(); }
    static int CommandId(MainControl c) { return FirstCommandId + static_cast<int>(c); }
    static std::optional<MainControl> FromCommandId(int id);
    std::optional<MainControl> Find(HWND control) const;

    void Place(const MainLayout& layout);
    // Fonts of another DPI; the old ones stay alive until this returns.
    void SetFonts(const MainFonts& fonts);
    void PullInput();
    void Push();
    // The text colour the form gives a label or edit (none: no colour of its own).
    std::optional<COLORREF> TextColour(MainControl c) const;

private:
    static constexpr int FirstCommandId = 100;  // clear of IDOK and IDCANCEL
    static std::size_t Index(MainControl c) { return static_cast<std::size_t>(c); }

    // What a control is made with: its text (none for the combo boxes, whose
    // items are pushed), visibility and enabled state.
    struct FirstShown {
        std::optional<std::string> text;
        bool visible = true;
        bool enabled = true;
    };
    static FirstShown Initial(const ControlState& state);

    std::array<SyncedControl, MainControlCount> controls_{};
    std::array<ControlState, MainControlCount> state_{};
};
