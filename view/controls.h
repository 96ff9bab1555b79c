#pragma once
#include <string>
#include <vector>

#include "common/types.h"

// The window's controls as plain state: handlers read and write these, and the
// window view pushes them to the real controls after every handler.
struct TControl {
    bool Visible = true;
    bool Enabled = true;
};

struct TLabel : TControl {
    std::string Caption;
    TColor FontColor = clWindowText;
};

struct TUrlLabel : TLabel {
    std::string URL;
};

struct TButton : TControl {
    std::string Caption;
};

struct TGroupBox : TControl {
    std::string Caption;
};

struct TEdit : TControl {
    std::string Text;
    TColor FontColor = clWindowText;
};

// A text box with a button that opens the system's folder chooser.
struct TDirectoryEdit : TEdit {
    std::string DialogText;
};

struct TComboBox : TControl {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};

struct TMemo : TControl {
    std::vector<std::string> Lines;
};

struct TTimer {
    unsigned Interval = 10000;
    bool Enabled = true;
};

struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};
