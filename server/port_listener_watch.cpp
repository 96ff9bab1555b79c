#include "server/port_listener_watch.h"

#include <utility>

PortListenerWatch::PortListenerWatch(TcpListeners& listeners, std::uint16_t port,
                                     std::function<Clock::time_point()> now)
    : listeners_(listeners), port_(port), now_(std::move(now)) {
    if (listeners_.ReadsInBackground()) Begin(std::nullopt);
}

// A reading still running is waited for: no thread outlives the window.
PortListenerWatch::~PortListenerWatch() = default;

PortListenerWatch::Reading PortListenerWatch::Finish(ListenerReading& reading, Clock::time_point begun,
                                                     std::optional<ServerState> state) {
    Reading done{begun, state, {}, nullptr};
    try {
        done.listeners = reading.Take();
    } catch (...) {
        done.error = std::current_exception();
    }
    return done;
}

// The first reading, begun before any pass knew the servers, serves the first pass.
bool PortListenerWatch::Fits(const std::optional<ServerState>& begunIn, ServerState now) const {
    return !begunIn || *begunIn == now;
}

void PortListenerWatch::Begin(std::optional<ServerState> state) {
    runningBegun_ = now_();
    running_ = listeners_.StartReading(port_);
    runningState_ = state;
    runningForgotten_ = false;
}

std::vector<TcpListener> PortListenerWatch::ForPass(ServerState state) {
    // Tables as quick to read as the rest are read by every pass.
    if (!listeners_.ReadsInBackground()) return listeners_.ListeningOn(port_);
    if (running_ && running_->Ready() && !runningForgotten_) {
        latest_ = Finish(*running_, runningBegun_, runningState_);
        running_.reset();
    }
    if (!latest_ || !Fits(latest_->state, state)) {
        latest_.reset();
        if (running_ && !runningForgotten_ && Fits(runningState_, state)) {
            latest_ = Finish(*running_, runningBegun_, runningState_);
            running_.reset();
        } else {
            running_.reset();
            const Clock::time_point begun = now_();
            const std::unique_ptr<ListenerReading> fresh = listeners_.StartReading(port_);
            latest_ = Finish(*fresh, begun, state);
        }
    }
    latest_->state = state;
    if (!running_ && now_() - latest_->begun >= RenewAfter) Begin(state);
    if (latest_->error) std::rethrow_exception(latest_->error);
    return latest_->listeners;
}

void PortListenerWatch::Forget() {
    latest_.reset();
    runningForgotten_ = true;
}
