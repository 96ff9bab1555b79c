#pragma once
#include <string>
#include <vector>

#include "netscan/scan_columns.h"
#include "view/controls.h"

// The scan dialog's controls beyond the main window's kinds.
struct TCheckBox : TControl {
    std::string Caption;
    bool Checked = false;
};

struct TProgressBar : TControl {
    int Position = 0;  // 0..100
};

struct TGridColumn {
    std::string Caption;
    int Width = 0;  // at 96 DPI; the columns share the grid's width in these proportions
    bool Visible = true;
};

// The host list: rows of texts, one per column of the table view.
using TGridRow = ScanRow;

struct TGridView : TControl {
    std::vector<TGridColumn> Columns;  // those of ScanColumns, in its order
    std::vector<TGridRow> Rows;
    int FocusedRow = -1;  // -1: none
};
