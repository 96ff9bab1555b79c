#include "tests/support/simulated_network.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "netscan/scan_range.h"
#include "platform/errors.h"

void SimulatedDialogHost::RunOnDialogThread(const std::function<void()>& work) {
    std::lock_guard guard(lock_);
    work();
}

namespace {
std::array<std::uint8_t, 4> SenderOf(const std::string& address) {
    const auto a = *InetAddr(address);
    return {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8),
            static_cast<std::uint8_t>(a)};
}
}  // namespace

class SimulatedNetwork::Socket final : public NodeStatusSocket {
public:
    Socket(SimulatedNetwork& net, std::uintptr_t id) : net_(net), id_(id) {}
    ~Socket() override {
        std::lock_guard guard(net_.lock_);
        --net_.socketsOpen;
    }
    std::uintptr_t Id() const override { return id_; }
    void SendTo(std::uint32_t address, std::uint16_t port, const std::uint8_t* data, std::size_t size) override {
        const std::string host = AddressText(address);
        {
            std::lock_guard guard(net_.lock_);
            net_.queried.push_back(host);
            net_.queries.emplace_back(data, data + size);
            net_.queryPorts.push_back(port);
            const auto [from, to] = net_.unasked.equal_range(net_.queried.size());
            for (auto u = from; u != to; ++u) {
                inbox_.push_back(ReceivedDatagram{SenderOf(u->second.first), u->second.second});
                net_.pending_.push_back({id_});
            }
            const auto found = net_.hosts.find(host);
            if (found != net_.hosts.end()) {
                const auto sender = SenderOf(host);
                if (found->second.refusesNameService) {
                    inbox_.push_back(std::nullopt);
                    net_.pending_.push_back({id_});
                }
                for (const auto& reply : found->second.replies) {
                    inbox_.push_back(ReceivedDatagram{sender, reply});
                    net_.pending_.push_back({id_});
                }
            }
        }
    }
    std::optional<ReceivedDatagram> ReceiveFrom(std::size_t capacity) override {
        std::lock_guard guard(net_.lock_);
        if (inbox_.empty()) return std::nullopt;
        auto datagram = std::move(inbox_.front());
        inbox_.pop_front();
        if (datagram && datagram->bytes.size() > capacity) return std::nullopt;
        return datagram;
    }

private:
    SimulatedNetwork& net_;
    std::uintptr_t id_;
    std::deque<std::optional<ReceivedDatagram>> inbox_;
};

class SimulatedNetwork::Event final : public ReplyEvent {
public:
    explicit Event(SimulatedNetwork& net) : net_(net) {}
    void Set() override {
        std::lock_guard guard(lock_);
        set_ = true;
    }
    void Reset() override {
        std::lock_guard guard(lock_);
        set_ = false;
    }
    // The worker waits right after each query: the test's hook runs here,
    // outside the lock the worker holds while it sends.
    bool Wait(unsigned milliseconds) override {
        if (net_.afterQuery) net_.afterQuery(net_.queried.size());
        net_.DeliverPending();
        std::lock_guard guard(lock_);
        std::lock_guard netGuard(net_.lock_);
        if (milliseconds > net_.longestWait) net_.longestWait = milliseconds;
        net_.waits.push_back(milliseconds);
        if (set_) return true;
        ++net_.timedOutWaits;
        return false;
    }

private:
    SimulatedNetwork& net_;
    std::mutex lock_;
    bool set_ = false;
};

void SimulatedNetwork::DeliverPending() {
    for (;;) {
        Pending next;
        std::function<void(std::uintptr_t)> notify;
        {
            std::lock_guard guard(lock_);
            if (pending_.empty()) return;
            next = pending_.front();
            pending_.pop_front();
            notify = notify_;
        }
        if (notify) dialog.RunOnDialogThread([&] { notify(next.socket); });
    }
}

void SimulatedNetwork::Attach(TQelFoNetScan& form) {
    form.AttachHost(&dialog);
    notify_ = [&form](std::uintptr_t socket) { form.WMNetScanSocket(socket, FD_READ_EVENT); };
}

bool SimulatedNetwork::WaitForScan(TQelFoNetScan& form, unsigned timeoutMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!dialog.Run([&] { return form.WorkerNeedsDialog(); })) {
            form.JoinWorker();  // what is left of it is closing its socket
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::unique_ptr<NodeStatusSocket> SimulatedNetwork::OpenNodeStatusSocket(std::uintptr_t window, unsigned message) {
    if (winsockFails) return nullptr;
    if (message != WM_NETSCAN_SOCKET) throw std::logic_error("unexpected notification message");
    std::lock_guard guard(lock_);
    notifyWindows.push_back(window);
    ++socketsOpen;
    ++socketsOpened;
    return std::make_unique<Socket>(*this, nextSocket_++);
}

std::unique_ptr<ReplyEvent> SimulatedNetwork::CreateReplyEvent() {
    if (eventFails) throw PlatformError("Odmowa dostępu.", 5);
    return std::make_unique<Event>(*this);
}

std::vector<bool> SimulatedNetwork::ProbeTcpPorts(const std::vector<std::string>& targets, std::uint16_t port,
                                                  unsigned) {
    std::vector<bool> result;
    std::size_t batches = 0;
    {
        std::lock_guard guard(lock_);
        if (probeFails) throw std::runtime_error("probe failed");
        probeBatches.push_back(targets);
        probePorts.push_back(port);
        for (const auto& t : targets) {
            const auto found = hosts.find(t);
            result.push_back(found != hosts.end() && found->second.acceptsTcp);
        }
        batches = probeBatches.size();
    }
    if (afterProbe) afterProbe(batches);
    return result;
}

// Answers come at once; silence lasts, in real time, until the time is up or
// the stop, so that tests see what waits for what.
std::vector<TcpReply> SimulatedNetwork::ExchangeTcp(const std::vector<TcpExchange>& exchanges, std::size_t capacity,
                                                    const std::function<bool(const std::vector<std::uint8_t>&)>& whole,
                                                    unsigned timeoutMilliseconds, const std::atomic<bool>& stop) {
    std::vector<TcpReply> replies(exchanges.size());
    std::vector<std::size_t> silent;
    {
        std::lock_guard guard(lock_);
        ++exchangesRunning;
        if (exchangesRunning > mostExchangesAtOnce) mostExchangesAtOnce = exchangesRunning;
        std::vector<std::string> batch;
        for (std::size_t i = 0; i < exchanges.size(); ++i) {
            const TcpExchange& e = exchanges[i];
            batch.push_back(e.host);
            exchangeRequests.push_back(e.request);
            const auto host = hosts.find(e.host);
            if (host == hosts.end() || !host->second.acceptsTcp) continue;  // NotConnected
            const auto answer = host->second.answers.find(e.request);
            if (answer == host->second.answers.end() || answer->second.end == TcpReply::End::TimeUp) {
                silent.push_back(i);
                continue;
            }
            replies[i] = answer->second;
            if (replies[i].bytes.size() > capacity) {
                replies[i].bytes.resize(capacity);
                replies[i].end = TcpReply::End::Full;
            }
            if (replies[i].end == TcpReply::End::Whole && !whole(replies[i].bytes))
                throw std::logic_error("a scripted whole answer that the caller does not see as whole");
        }
        exchangeBatches.push_back(batch);
        exchangeTimeouts.push_back(timeoutMilliseconds);
    }
    if (!silent.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        while (!stop && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const std::size_t i : silent) replies[i].end = stop ? TcpReply::End::Stopped : TcpReply::End::TimeUp;
    }
    std::lock_guard guard(lock_);
    --exchangesRunning;
    return replies;
}

int SimulatedNetwork::ShowModal(TQelFoNetScan& form) {
    Attach(form);
    if (modal) return modal(form);
    dialog.Run([&] { form.FormShow(); });
    WaitForScan(form);
    dialog.Run([&] { form.FormClose(); });
    return mrCancel;
}

