#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "netscan/uQelFoNetScan.h"
#include "platform/net_scan_window.h"
#include "platform/scan_network.h"
#include "tests/support/node_status_reply.h"

// The dialog's thread in tests: whoever holds the lock. The worker's calls
// and the socket's notifications run under it; a test that touches the form
// while a worker runs does so through Run.
class SimulatedDialogHost final : public ScanDialogHost {
public:
    static constexpr std::uintptr_t WindowHandle = 0x5CA4;
    std::uintptr_t Handle() override { return WindowHandle; }
    void RunOnDialogThread(const std::function<void()>& work) override;
    template <typename Work>
    auto Run(Work&& work) {
        std::lock_guard guard(lock_);
        return work();
    }
    std::vector<int> progress;  // every position pbScan showed, in order

private:
    std::recursive_mutex lock_;
};

// A subnet in memory: NetBIOS responders, TCP listeners, and the dialog's
// window as a script. Queries are answered while the worker waits for the
// reply event, as a reply arriving during the wait would be.
class SimulatedNetwork final : public ScanNetwork, public NetScanWindow {
public:
    struct Host {
        std::vector<std::vector<std::uint8_t>> replies;  // datagrams sent back for each query
        bool refusesNameService = false;  // a receive failure (port unreachable) instead
        bool acceptsTcp = false;
        // What its TCP port answers to each request; a request it has no
        // answer for gets silence until the time is up or a stop.
        std::map<std::vector<std::uint8_t>, TcpReply> answers;
    };
    std::map<std::string, Host> hosts;  // by dotted address; every other address is silent
    bool winsockFails = false;
    bool probeFails = false;  // the probe raises an error
    bool eventFails = false;  // the reply event cannot be created

    // What happened, in order.
    std::vector<std::string> queried;
    std::vector<std::vector<std::uint8_t>> queries;
    std::vector<std::uint16_t> queryPorts;
    std::vector<std::uintptr_t> notifyWindows;
    std::vector<std::vector<std::string>> probeBatches;
    std::vector<std::uint16_t> probePorts;
    std::vector<std::vector<std::string>> exchangeBatches;  // the hosts of each exchange call
    std::vector<std::vector<std::uint8_t>> exchangeRequests;
    std::vector<unsigned> exchangeTimeouts;
    int exchangesRunning = 0;  // calls not returned yet
    int mostExchangesAtOnce = 0;
    unsigned timedOutWaits = 0;  // waits for a reply that none ended
    unsigned longestWait = 0;    // the longest time asked for, in milliseconds
    std::vector<unsigned> waits; // every time asked for, in order
    // Datagrams that arrive on the open socket unasked, before the reply to
    // the given query number (1-based): (sender, bytes).
    std::multimap<std::size_t, std::pair<std::string, std::vector<std::uint8_t>>> unasked;
    int socketsOpen = 0;
    int socketsOpened = 0;

    // Called on the worker after each query (as it starts waiting), with the
    // number sent so far.
    std::function<void(std::size_t)> afterQuery;
    // Called on the worker after each probe batch, with the number of batches so far.
    std::function<void(std::size_t)> afterProbe;
    // The dialog shown modally: the script gets the attached form.
    std::function<int(TQelFoNetScan&)> modal;

    SimulatedDialogHost dialog;
    // The form receives the host and the socket's notifications.
    void Attach(TQelFoNetScan& form);
    // Until the form's worker needs the dialog no more (bounded), then until
    // it has ended.
    bool WaitForScan(TQelFoNetScan& form, unsigned timeoutMilliseconds = 10000);

    std::unique_ptr<NodeStatusSocket> OpenNodeStatusSocket(std::uintptr_t window, unsigned message) override;
    std::unique_ptr<ReplyEvent> CreateReplyEvent() override;
    std::vector<bool> ProbeTcpPorts(const std::vector<std::string>& hosts, std::uint16_t port,
                                    unsigned timeoutMilliseconds) override;
    std::vector<TcpReply> ExchangeTcp(const std::vector<TcpExchange>& exchanges, std::size_t capacity,
                                      const std::function<bool(const std::vector<std::uint8_t>&)>& whole,
                                      unsigned timeoutMilliseconds, const std::atomic<bool>& stop) override;
    int ShowModal(TQelFoNetScan& form) override;

private:
    class Socket;
    class Event;
    struct Pending {
        std::uintptr_t socket;
    };
    void DeliverPending();
    std::mutex lock_;
    std::deque<Pending> pending_;
    std::function<void(std::uintptr_t)> notify_;
    std::uintptr_t nextSocket_ = 0x100;
};

