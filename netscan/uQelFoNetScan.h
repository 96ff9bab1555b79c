#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netscan/TCompInfo.h"
#include "netscan/scan_controls.h"
#include "netscan/scan_range.h"
#include "platform/platform.h"
#include "view/controls.h"

inline constexpr unsigned WM_NETSCAN_SOCKET = 0x0401;  // WM_USER + 1
inline constexpr int FD_READ_EVENT = 1;
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr unsigned ReplyWaitMilliseconds = 10;
inline constexpr unsigned ProbeTimeoutMilliseconds = 100;
// As many connects at once as one wait on the sockets can watch.
inline constexpr std::size_t ProbeBatchSize = 64;

// What the dialog's window does for the form: its handle for the socket's
// notifications, and running a piece of the worker's work on the dialog's
// thread (the caller waits; nothing runs once the window is gone).
class ScanDialogHost {
public:
    virtual ~ScanDialogHost() = default;
    virtual std::uintptr_t Handle() = 0;
    virtual void RunOnDialogThread(const std::function<void()>& work) = 0;
};

// One scan's socket, event and stop flag. The worker keeps its own scan's
// alive, so the end of an old worker never touches a newer scan.
struct ScanSession {
    std::mutex lock;  // the socket: sent on by the worker, read and closed by the dialog
    std::unique_ptr<NodeStatusSocket> FSocket;
    std::unique_ptr<ReplyEvent> FReplyEvent;
    std::atomic<bool> FStopping{false};
    // Set after the worker's last call on the dialog's thread.
    std::atomic<bool> dialogDone{false};
    ScanRange range;
    // The hosts' exchanges in the database server's protocol, begun as their
    // batch accepted and all ended before the list is filled.
    std::mutex serversLock;
    std::list<std::future<void>> serverQuestions;
};

class ProbePlan;

// The scan dialog's state and handlers; the window view forwards events here.
class TQelFoNetScan {
public:
    explicit TQelFoNetScan(Platform& platform);
    ~TQelFoNetScan();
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
    TGridView gtvComputers;
    TGridColumn gvcIP, gvcNazwa, gvcOpis, gvcGrupa, gvcMAC, gvcInstancja, gvcSerwer;

    std::uint16_t FPort = 0;
    std::string FResultIP, FResultName, FResultInstance;
    std::string FStartAddress, FEndAddress;
    int ModalResult = mrNone;

    // The view attaches itself before FormShow and detaches once the worker
    // needs it no more (WorkerNeedsDialog() false).
    void AttachHost(ScanDialogHost* host) { host_ = host; }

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
    void AddComputer(const std::string& IP, const std::string& Name, const std::string& Description,
                     const std::string& Group, const std::string& MAC, const std::string& Instance);
    void FillLocalAddresses(std::vector<std::string>& Items);
    void FillComputerGrid();
    int CountShownComputers(bool ShowAll);
    // At the end of the sweep of `session`: what `plan` has left to try.
    void ProbeComputers(ScanSession& session, ProbePlan& plan);
    bool ProbeTcpPort(const std::string& host, std::uint16_t port);

    // A copy of the records, for tests and the view.
    std::vector<TCompInfo> Computers();
    // True while a worker may still need the dialog's thread.
    bool WorkerNeedsDialog() const;
    // Stops the running scan and waits for its worker; the caller must keep
    // serving the dialog's thread until WorkerNeedsDialog() is false.
    void JoinWorker();

private:
    friend class TNetScanThread;
    std::vector<TGridColumn*> Columns();
    void RunOnDialogThread(const std::function<void()>& work);
    void RestoreButtons();
    void ShowColumns();
    void ProbeBatch(ScanSession& session, const std::vector<std::uint32_t>& batch);
    void MarkServer(const std::string& IP);
    void BeginServerQuestions(ScanSession& session, std::vector<std::string> hosts);
    void AskServers(ScanSession& session, const std::vector<std::string>& hosts);
    void WaitForServerQuestions(ScanSession& session);
    bool AddRepliedComputer(const TCompInfo& replied);

    Platform& platform_;
    std::atomic<ScanDialogHost*> host_{nullptr};
    std::atomic<bool> closed_{false};  // FormClose ran: what the worker still does, nobody sees
    std::mutex computersLock_;
    std::vector<std::unique_ptr<TCompInfo>> FComputers;
    std::shared_ptr<ScanSession> session_;
    std::thread FThread;
};

// The worker of one scan: paces the queries, then probes the hosts found.
class TNetScanThread {
public:
    TNetScanThread(TQelFoNetScan& form, std::shared_ptr<ScanSession> session)
        : FForm(form), session_(std::move(session)) {}
    void Execute();

private:
    void UpdateProgress();
    void ProbeWhileSweeping(ProbePlan& plan, std::future<void>& batchInFlight);
    TQelFoNetScan& FForm;
    std::shared_ptr<ScanSession> session_;
    std::int64_t FProbeCount = 0;
};

// The whole use of the dialog: true with the picked row's texts, false (the
// texts untouched) when it was closed otherwise.
bool ShowNetScan(Platform& platform, std::uint16_t Port, std::string& IP, std::string& Name, std::string& Server,
                 bool ShowSelect);
