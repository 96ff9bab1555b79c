#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "common/server_answer.h"
#include "platform/scan_network.h"

// What answers on this workstation's database port, asked in the server's
// own protocol in the background, once a pass, like the listener table: a
// pass takes the newest answer asked while the servers ran as they do now
// and begins the next question. Only a pass that has no such answer waits,
// and never longer than the exchange's bound; a silent server therefore
// costs the window's passes nothing after the first.
class ServerAnswerWatch {
public:
    using Clock = std::chrono::steady_clock;
    using ServerState = int;  // compared, never read
    // The wait a pass allows itself beyond the exchange's own bound.
    static constexpr Clock::duration Slack = std::chrono::milliseconds(50);

    explicit ServerAnswerWatch(ScanNetwork& network, std::string host = "127.0.0.1", std::uint16_t port = 3050);
    // A question still running is stopped and waited for: no thread outlives the window.
    ~ServerAnswerWatch();
    ServerAnswerWatch(const ServerAnswerWatch&) = delete;
    ServerAnswerWatch& operator=(const ServerAnswerWatch&) = delete;

    // The answer for a pass that found the servers in `state`; none when no
    // answer came within the bound (or the exchange could not be made).
    std::optional<ServerAnswer> ForPass(ServerState state);
    // The program changed the servers: nothing asked before counts.
    void Forget();

private:
    struct Question {
        ServerState state;
        Clock::time_point begun;
        std::shared_ptr<std::atomic<bool>> stop;
        std::future<std::optional<ServerAnswer>> answer;
    };
    struct Known {
        ServerState state;
        std::optional<ServerAnswer> answer;
    };
    void Begin(ServerState state);
    void Take();

    ScanNetwork& network_;
    std::string host_;
    std::uint16_t port_;
    std::optional<Question> running_;
    bool runningForgotten_ = false;
    std::optional<Known> latest_;
};

// Forgets the answers when it is made and again when it ends, whichever way.
class ServerAnswersForgotten {
public:
    explicit ServerAnswersForgotten(ServerAnswerWatch& watch) : watch_(watch) { watch_.Forget(); }
    ~ServerAnswersForgotten() { watch_.Forget(); }
    ServerAnswersForgotten(const ServerAnswersForgotten&) = delete;
    ServerAnswersForgotten& operator=(const ServerAnswersForgotten&) = delete;

private:
    ServerAnswerWatch& watch_;
};
