#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "netscan/TCompInfo.h"
#include "netscan/scan_columns.h"
#include "netscan/scan_controls.h"
#include "netscan/scan_engine.h"
#include "platform/platform.h"
#include "view/controls.h"

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// The scan dialog's state and handlers; the window view forwards events here.
// The scanning itself is the engine's: the dialog starts and stops it, and
// shows what it hands over.
class TQelFoNetScan : private ScanListener {
public:
    explicit TQelFoNetScan(Platform& platform);
    ~TQelFoNetScan() override;
    TQelFoNetScan(const TQelFoNetScan&) = delete;
    TQelFoNetScan& operator=(const TQelFoNetScan&) = delete;

    std::string Caption = "Skanowanie";
    TButton btnStop;
    TButton btnStart;
    TCheckBox cbAllComp;
    TCheckBox cbDetails;
    TProgressBar pbScan;
    TLabel Label1;
    TComboBox cbIP;
    TButton btnOK;
    TGridView gtvComputers;  // its columns: those of ScanColumns

    std::uint16_t FPort = 0;
    std::string FResultIP, FResultName, FResultInstance;
    std::string FStartAddress, FEndAddress;
    int ModalResult = mrNone;

    TGridColumn& Column(ScanColumnId id) { return gtvComputers.Columns[ScanColumnIndex(id)]; }

    // The view attaches itself before FormShow and detaches once the worker
    // needs it no more (WorkerNeedsDialog() false).
    void AttachHost(ScanDialogHost* host) { engine_.AttachHost(host); }

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void cbIPPropertiesChange();
    void btnStartClick();
    void btnStopClick();
    void cbAllCompClick();
    void btnOKClick();
    void gtvComputersCellDblClick();
    void WMNetScanSocket(std::uintptr_t socket, int event);

    bool OpenScanSocket(std::uintptr_t window);
    bool ValidateAddress(const std::string& address);
    void StartScan();
    void StopScan();
    void CloseScanSocket();
    // A host's names, taken in as its reply would be while a scan runs.
    void AddComputer(const std::string& IP, const std::string& Name, const std::string& Description,
                     const std::string& Group, const std::string& MAC, const std::string& Instance);
    void FillLocalAddresses(std::vector<std::string>& Items);
    void FillComputerGrid();
    int CountShownComputers(bool ShowAll);
    bool ProbeTcpPort(const std::string& host, std::uint16_t port) { return engine_.ProbeTcpPort(host, port); }

    // The hosts the last scan handed over.
    std::vector<TCompInfo> Computers() const { return FComputers; }
    bool WorkerNeedsDialog() const { return engine_.NeedsDialog(); }
    void JoinWorker() { engine_.Join(); }

private:
    void ScanBegan() override;
    void ScanProgress(int position) override;
    void ScanEnded(std::vector<TCompInfo> hosts) override;
    void RestoreButtons();
    void ShowColumns();

    Platform& platform_;
    std::vector<TCompInfo> FComputers;  // the dialog's thread's
    NetScanEngine engine_;
};

// The whole use of the dialog: true with the picked row's texts, false (the
// texts untouched) when it was closed otherwise.
bool ShowNetScan(Platform& platform, std::uint16_t Port, std::string& IP, std::string& Name, std::string& Server,
                 bool ShowSelect);
