#include "diagnosis/server_answer_watch.h"

#include <utility>
#include <vector>

#include "common/wire_handshake.h"

std::optional<ServerAnswer> AskServer(ScanNetwork& network, const std::string& host, std::uint16_t port,
                                      bool asksLogin, const std::atomic<bool>& stop) {
    std::vector<TcpExchange> exchanges = {{host, port, wire::LegacyConnectRequest()},
                                          {host, port, wire::GenerationConnectRequest()}};
    if (asksLogin) exchanges.push_back({host, port, wire::LegacyLoginConnectRequest()});
    try {
        const std::vector<TcpReply> replies =
            network.ExchangeTcp(exchanges, wire::AnswerCapacity, wire::IsWholeOrForeign, ServerAnswerMilliseconds, stop);
        if (replies.size() != exchanges.size()) return std::nullopt;
        return ClassifyServerAnswer(replies[0], replies[1], asksLogin ? &replies[2] : nullptr);
    } catch (const std::exception&) {
        return std::nullopt;  // no sockets to be had: nothing is known, nothing is claimed
    }
}

std::string AddressToAsk(const std::vector<TcpListener>& sockets) {
    std::string v4, v6;
    bool everyV6 = false;
    for (const TcpListener& s : sockets) {
        if (s.address.empty() || s.address == "0.0.0.0") return "127.0.0.1";
        if (s.address == "::")
            everyV6 = true;
        else if (s.address.find(':') != std::string::npos)
            v6 = v6.empty() ? s.address : v6;
        else
            v4 = v4.empty() ? s.address : v4;
    }
    if (!v4.empty()) return v4;
    if (everyV6) return "::1";
    return v6.empty() ? "127.0.0.1" : v6;
}

ServerAnswerWatch::ServerAnswerWatch(ScanNetwork& network, std::uint16_t port) : network_(network), port_(port) {}

ServerAnswerWatch::~ServerAnswerWatch() {
    if (running_) *running_->stop = true;
}

void ServerAnswerWatch::Begin(const ServerState& state, const std::string& host) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // The older password check is a setting the server read when it started.
    const bool asksLogin = !(latest_ && latest_->answer && latest_->answer->legacyLogin);
    std::future<std::optional<ServerAnswer>> answer;
    try {
        answer = std::async(std::launch::async, [this, host, asksLogin, stop] {
            return AskServer(network_, host, port_, asksLogin, *stop);
        });
    } catch (const std::system_error&) {
        // No thread to spare: this pass asks and waits, within the bound.
        std::promise<std::optional<ServerAnswer>> done;
        done.set_value(AskServer(network_, host, port_, asksLogin, *stop));
        answer = done.get_future();
    }
    running_ = Question{state, Clock::now(), asksLogin, std::move(stop), std::move(answer)};
    runningForgotten_ = false;
}

void ServerAnswerWatch::Take() {
    if (!runningForgotten_) {
        std::optional<ServerAnswer> answer = running_->answer.get();
        const bool sameServer = latest_ && latest_->state == running_->state;
        if (answer && !running_->asksLogin && sameServer && latest_->answer &&
            answer->kind == latest_->answer->kind)
            answer->legacyLogin = latest_->answer->legacyLogin;
        latest_ = Known{running_->state, std::move(answer)};
    }
    running_.reset();
}

std::optional<ServerAnswer> ServerAnswerWatch::ForPass(const ServerState& state, const std::string& host) {
    if (running_ && running_->answer.wait_for(Clock::duration::zero()) == std::future_status::ready) Take();
    if (latest_ && latest_->state != state) latest_.reset();
    // A question begun while the servers ran otherwise, or before a change
    // the program made, answers nobody: it ends within its bound by itself.
    if (running_ && (running_->state != state || runningForgotten_)) {
        *running_->stop = true;
        running_->answer.wait();
        running_.reset();
    }
    const bool known = latest_.has_value();
    if (!running_) Begin(state, host);
    if (known) return latest_->answer;
    if (passWaited_) return std::nullopt;
    passWaited_ = true;
    const auto bound = running_->begun + std::chrono::milliseconds(ServerAnswerMilliseconds) + Slack;
    if (running_->answer.wait_until(bound) != std::future_status::ready) return std::nullopt;
    Take();
    return latest_ ? latest_->answer : std::nullopt;
}

void ServerAnswerWatch::Forget() {
    latest_.reset();
    runningForgotten_ = true;
}
