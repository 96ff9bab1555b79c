#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "netscan/TCompInfo.h"
#include "netscan/scan_hosts.h"
#include "netscan/scan_range.h"
#include "platform/scan_network.h"

class ProbePlan;
class ScanListener;

// The server texts one exchange learnt: (address, text).
using ServerTexts = std::vector<std::pair<std::string, std::string>>;

// One scan's socket, event, stop flag and hand-overs. The worker keeps its
// own scan's alive, so the end of an old worker never touches a newer scan.
struct ScanSession {
    std::mutex lock;  // the socket: sent on by the worker, read and closed by the dialog
    std::unique_ptr<NodeStatusSocket> FSocket;
    std::unique_ptr<ReplyEvent> FReplyEvent;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> closed{false};  // the dialog closed: nobody sees what is left
    // Set after the worker's last call on the dialog's thread.
    std::atomic<bool> dialogDone{false};
    ScanRange range;
    std::uint16_t port = 0;

    // The dialog's thread's alone: the addresses that replied, so that a
    // second reply from one of them is no news.
    std::set<std::uint32_t> replied;
    // Replies go from the dialog's thread to the worker, which alone keeps
    // the records.
    void HandOver(const TCompInfo& host);
    std::vector<TCompInfo> TakeReplies();

    // The hosts' exchanges in the database server's protocol, begun as their
    // batch accepted and all ended before the list is filled.
    std::mutex serversLock;
    std::list<std::future<ServerTexts>> serverQuestions;

private:
    std::mutex repliesLock_;
    std::vector<TCompInfo> replies_;
};

// Runs the work on the dialog's thread and waits; nothing once the window is gone.
using DialogThread = std::function<void(const std::function<void()>&)>;

// The worker of one scan: paces the queries, probes the hosts, asks the
// servers, and keeps the hosts' records until it hands them over at its end.
class ScanWorker {
public:
    ScanWorker(ScanNetwork& network, ScanListener& listener, DialogThread dialog,
               std::shared_ptr<ScanSession> session)
        : network_(network), listener_(listener), dialog_(std::move(dialog)), session_(std::move(session)) {}
    void Execute();

private:
    void Sweep(ProbePlan& plan);
    void ShowProgress(int position);
    void ProbeWhileSweeping(ProbePlan& plan, std::future<std::vector<std::string>>& batchInFlight);
    void ProbeComputers(ProbePlan& plan);
    // The hosts of the batch that accepted; runs beside the worker.
    std::vector<std::string> ProbeBatch(const std::vector<std::uint32_t>& batch);
    void BeginServerQuestions(std::vector<std::string> hosts);
    ServerTexts AskServers(const std::vector<std::string>& hosts);
    void WaitForServerQuestions();
    void MarkServers(const std::vector<std::string>& hosts);
    void TakeReplies();
    void CloseSocket();

    ScanNetwork& network_;
    ScanListener& listener_;
    DialogThread dialog_;
    std::shared_ptr<ScanSession> session_;
    ScanHosts hosts_;  // this worker's alone
};
