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

    std::uintptr_t Handle() override { return reinterpret_cast<std::uintptr_t>(hwnd_.load()); }
    void RunOnDialogThread(const std::function<void()>& work) override;

private:
    void Attached(HWND window) override { hwnd_ = window; }
    LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) override;
    void Detached() override;
    bool CreateControls();
    void ApplyFont();
    void Relayout();
    void OnCommand(int id, int code);
    LRESULT OnNotify(const NMHDR& header);
    void PullInput();
    void Push();
    void PushGrid();
    void FitColumns();
    void WaitForWorker();
    HWND Control(ScanControl c) const { return controls_[static_cast<std::size_t>(c)]; }

    template <typename Handler>
    void Dispatch(Handler&& handler);

    TQelFoNetScan& form_;
    MessageBoxes& messages_;
    std::atomic<HWND> hwnd_{nullptr};
    DWORD thread_ = 0;
    unsigned dpi_ = 96;
    unique_gdiobj font_;
    std::array<HWND, ScanControlCount> controls_{};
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

    // What the controls show now, so a push touches only what changed.
    struct Shown {
        std::optional<bool> startEnabled, stopEnabled, okVisible, progressVisible;
        std::optional<int> progress, comboIndex;
        std::optional<bool> allChecked, detailsChecked;
        std::optional<std::vector<std::string>> comboItems;
        std::optional<std::vector<bool>> columns;
        std::optional<std::vector<TGridRow>> rows;
        std::optional<int> focused;
    } shown_;
};

class Win32NetScanWindow final : public NetScanWindow {
public:
    explicit Win32NetScanWindow(MessageBoxes& messages) : messages_(messages) {}
    int ShowModal(TQelFoNetScan& form) override;

private:
    MessageBoxes& messages_;
};
