#pragma once

class TQelFoNetScan;

// The scan dialog's window: shows the form modally and returns its modal
// result once the dialog is closed and its worker no longer needs it.
class NetScanWindow {
public:
    virtual ~NetScanWindow() = default;
    virtual int ShowModal(TQelFoNetScan& form) = 0;
};
