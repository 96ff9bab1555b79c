#include "app/server_answer_watch.h"

#include <utility>
#include <vector>

#include "common/wire_handshake.h"

namespace {

std::optional<ServerAnswer> Ask(ScanNetwork& network, const std::string& host, std::uint16_t port,
                                const std::atomic<bool>& stop) {
    const std::vector<TcpExchange> exchanges = {{host, port, wire::LegacyConnectRequest()},
                                                {host, port, wire::CurrentConnectRequest()}};
    try {
        const std::vector<TcpReply> replies =
            network.ExchangeTcp(exchanges, wire::AnswerCapacity, wire::IsWholeOrForeign, ServerAnswerMilliseconds, stop);
        if (replies.size() != 2) return std::nullopt;
        return ClassifyServerAnswer(replies[0], replies[1]);
    } catch (const std::exception&) {
        return std::nullopt;  // no sockets to be had: nothing is known, nothing is claimed
    }
}

}  // namespace

ServerAnswerWatch::ServerAnswerWatch(ScanNetwork& network, std::string host, std::uint16_t port)
    : network_(network), host_(std::move(host)), port_(port) {}

ServerAnswerWatch::~ServerAnswerWatch() {
    if (running_) *running_->stop = true;
}

void ServerAnswerWatch::Begin(ServerState state) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::future<std::optional<ServerAnswer>> answer;
    try {
        answer = std::async(std::launch::async, [this, stop] { return Ask(network_, host_, port_, *stop); });
    } catch (const std::system_error&) {
        // No thread to spare: this pass asks and waits, within the bound.
        std::promise<std::optional<ServerAnswer>> done;
        done.set_value(Ask(network_, host_, port_, *stop));
        answer = done.get_future();
    }
    running_ = Question{state, Clock::now(), std::move(stop), std::move(answer)};
    runningForgotten_ = false;
}

void ServerAnswerWatch::Take() {
    if (!runningForgotten_) latest_ = Known{running_->state, running_->answer.get()};
    running_.reset();
}

std::optional<ServerAnswer> ServerAnswerWatch::ForPass(ServerState state) {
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
    if (!running_) Begin(state);
    if (known) return latest_->answer;
    const auto bound = running_->begun + std::chrono::milliseconds(ServerAnswerMilliseconds) + Slack;
    if (running_->answer.wait_until(bound) != std::future_status::ready) return std::nullopt;
    Take();
    return latest_ ? latest_->answer : std::nullopt;
}

void ServerAnswerWatch::Forget() {
    latest_.reset();
    runningForgotten_ = true;
}
