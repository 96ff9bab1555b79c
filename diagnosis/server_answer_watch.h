#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "server/watch_forgotten.h"
#include "common/server_answer.h"
#include "platform/scan_network.h"
#include "platform/tcp_listeners.h"

// Asks what answers at host:port now, on the caller's thread, within the
// exchange's bound; `asksLogin` adds the request naming the older password
// check. None when nothing is known (no sockets, or a stop).
std::optional<ServerAnswer> AskServer(ScanNetwork& network, const std::string& host, std::uint16_t port,
                                      bool asksLogin, const std::atomic<bool>& stop);

// Where a server listening on these sockets takes a connection from this
// machine: the loopback when it listens on every address, else the address
// it is bound to (RemoteBindAddress), IPv4 before IPv6.
std::string AddressToAsk(const std::vector<TcpListener>& sockets);

// What answers on this workstation's database port, asked in the server's
// own protocol in the background, once a pass, like the listener table: a
// pass takes the newest answer asked while the server ran as it does now
// and begins the next question. Only the first pass may wait for an answer,
// and never longer than the exchange's bound: a later pass that finds none
// for the server as it is now (a restart, a switch) goes on without one and
// the next pass shows it. Whether the server takes the older password check
// is asked once for each server as it runs (its answer to a server that
// does not writes a line in the server's log); later questions keep it.
class ServerAnswerWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Which servers run, as which processes, from which folder: compared, never read.
    using ServerState = std::string;
    // The wait a pass allows itself beyond the exchange's own bound.
    static constexpr Clock::duration Slack = std::chrono::milliseconds(50);

    explicit ServerAnswerWatch(ScanNetwork& network, std::uint16_t port = 3050);
    // A question still running is stopped and waited for: no thread outlives the window.
    ~ServerAnswerWatch();
    ServerAnswerWatch(const ServerAnswerWatch&) = delete;
    ServerAnswerWatch& operator=(const ServerAnswerWatch&) = delete;

    // The answer for a pass that found the servers in `state`, asked at
    // `host` (the address the server listens on); none when no answer is
    // known yet (or the exchange could not be made).
    std::optional<ServerAnswer> ForPass(const ServerState& state, const std::string& host = "127.0.0.1");
    // The program changed the servers: nothing asked before counts.
    void Forget();

private:
    struct Question {
        ServerState state;
        Clock::time_point begun;
        bool asksLogin;
        std::shared_ptr<std::atomic<bool>> stop;
        std::future<std::optional<ServerAnswer>> answer;
    };
    struct Known {
        ServerState state;
        std::optional<ServerAnswer> answer;
    };
    void Begin(const ServerState& state, const std::string& host);
    void Take();

    ScanNetwork& network_;
    std::uint16_t port_;
    std::optional<Question> running_;
    bool runningForgotten_ = false;
    bool passWaited_ = false;
    std::optional<Known> latest_;
};

using ServerAnswersForgotten = WatchForgotten<ServerAnswerWatch>;
