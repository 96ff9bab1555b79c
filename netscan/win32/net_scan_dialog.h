#pragma once
#include <windows.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "netscan/scan_layout.h"
#include "netscan/uQelFoNetScan.h"
#include "platform/message_box.h"
#include "platform/net_scan_window.h"
#include "platform/win32/unique_handle.h"
#include "view/win32/control_sync.h"
#include "view/win32/object_window.h"

// The scan dialog's window: creates the real controls, forwards events to the
// form's handlers, shows what they leave in the form, and runs the worker's
// pieces of work on its own thread.
class NetScanDialog final : public ScanDialogHost, private ObjectWindow {
public:
    NetScanDialog(TQelFoNetScan& form, MessageBoxes& messages);
    ~NetScanDialog() override;
    NetScanDialog(const NetScanDialog&) = delete;
    NetScanDialog& operator=(const NetScanDialog&) = delete;

    // Shows the dialog until it closes; returns the form's modal result.
    int ShowModal();

    std::uintptr_t Handle() override { return reinterpret_cast<std::uintptr_t>(Window()); }
    void RunOnDialogThread(const std::function<void()>& work) override;

private:
    LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) override;
    void Detached() override;
    void PullInput() override;
    void ShowHandlerError(const std::exception& error) override;
    void PushChanges() override;
    void DispatchEnded(bool outermost) override;
    void DpiChanged() override;
    bool CreateControls();
    void ApplyFont();
    void Relayout();
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR& header);
    void PushGrid();
    void FitColumns();
    void WaitForWorker();
    SyncedControl& Synced(ScanControl c) { return controls_[static_cast<std::size_t>(c)]; }
    HWND Control(ScanControl c) const { return controls_[static_cast<std::size_t>(c)].Handle(); }

    TQelFoNetScan& form_;
    MessageBoxes& messages_;
    DWORD thread_ = 0;
    unique_gdiobj font_;
    // The real controls and what they show, so a push touches only what changed.
    std::array<SyncedControl, ScanControlCount> controls_{};
    bool closing_ = false;

    // The worker's call waiting for the dialog's thread. The message that
    // announces it carries only its number: the handler runs what is stored
    // here, and a message with any other number, from anyone, does nothing.
    // Shared with the calling worker: its call may set the flag that lets
    // this window go, and the worker still finishes the call after that.
    struct PendingCall {
        std::mutex callerLock;  // one worker call at a time
        std::mutex slotLock;
        std::condition_variable finished;
        const std::function<void()>* work = nullptr;
        WPARAM number = 0;
        WPARAM lastNumber = 0;
        bool taken = false;
        bool done = false;
    };
    const std::shared_ptr<PendingCall> call_ = std::make_shared<PendingCall>();
    void RunPendingCall(WPARAM number, LPARAM rest);

    // What the host list shows beyond a control's common properties.
    Shown<std::vector<bool>> columns_;
    Shown<std::vector<TGridRow>> rows_;
    Shown<int> focused_;
};

class Win32NetScanWindow final : public NetScanWindow {
public:
    explicit Win32NetScanWindow(MessageBoxes& messages) : messages_(messages) {}
    int ShowModal(TQelFoNetScan& form) override;

private:
    MessageBoxes& messages_;
};
