#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "netscan/TCompInfo.h"
#include "netscan/scan_range.h"
#include "platform/platform.h"

inline constexpr unsigned WM_NETSCAN_SOCKET = 0x0401;  // WM_USER + 1
inline constexpr int FD_READ_EVENT = 1;
inline constexpr unsigned ReplyWaitMilliseconds = 10;
inline constexpr unsigned ProbeTimeoutMilliseconds = 100;
// As many connects at once as one wait on the sockets can watch.
inline constexpr std::size_t ProbeBatchSize = 64;

// What the dialog's window does for the scan: its handle for the socket's
// notifications, and running a piece of the worker's work on the dialog's
// thread (the caller waits; nothing runs once the window is gone).
class ScanDialogHost {
public:
    virtual ~ScanDialogHost() = default;
    virtual std::uintptr_t Handle() = 0;
    virtual void RunOnDialogThread(const std::function<void()>& work) = 0;
};

// What a scan tells whoever shows it, always on the dialog's thread.
class ScanListener {
public:
    virtual ~ScanListener() = default;
    virtual void ScanBegan() = 0;
    virtual void ScanProgress(int position) = 0;  // 0..100
    // The worker's last call: the hosts found, a copy the dialog keeps.
    virtual void ScanEnded(std::vector<TCompInfo> hosts) = 0;
};

struct ScanSession;

// The scanning: a sweep of name-service queries over a range, a TCP probe of
// every address, and the database server's first exchange with each host
// that accepted. One scan at a time, on a worker of its own; the worker keeps
// the hosts' records and hands a copy over at its end.
class NetScanEngine {
public:
    NetScanEngine(Platform& platform, ScanListener& listener);
    ~NetScanEngine();
    NetScanEngine(const NetScanEngine&) = delete;
    NetScanEngine& operator=(const NetScanEngine&) = delete;

    void AttachHost(ScanDialogHost* host) { host_ = host; }
    // The attached window's handle, 0 with none.
    std::uintptr_t Window() const;

    // The socket and the reply event of a new scan, their notifications to
    // `window`; false when the socket library will not start.
    bool Open(std::uintptr_t window);
    // The scan of the socket just opened.
    void Start(const ScanRange& range, std::uint16_t port);
    void Stop();
    void CloseSocket();
    // The dialog closes: the scan stops, and what its worker still does,
    // nobody sees.
    void Close();

    // On the dialog's thread, as the socket's notification comes.
    void SocketReadable(std::uintptr_t socket);
    // On the dialog's thread: a host's names, taken as a reply's would be.
    void Replied(const TCompInfo& host);

    // True while a worker may still need the dialog's thread.
    bool NeedsDialog() const;
    // Stops the running scan and waits for its worker; the caller must keep
    // serving the dialog's thread until NeedsDialog() is false.
    void Join();

    bool ProbeTcpPort(const std::string& host, std::uint16_t port);

private:
    void RunOnDialogThread(const std::function<void()>& work);

    Platform& platform_;
    ScanListener& listener_;
    std::atomic<ScanDialogHost*> host_{nullptr};
    std::shared_ptr<ScanSession> session_;
    std::thread thread_;
};
