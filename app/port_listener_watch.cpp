#include "app/port_listener_watch.h"

#include <utility>

PortListenerWatch::PortListenerWatch(TcpListeners& listeners, std::uint16_t port)
    : listeners_(listeners), port_(port) {
    Begin(std::nullopt);
}

// A reading still running is waited for: no thread outlives the window.
PortListenerWatch::~PortListenerWatch() = default;

PortListenerWatch::Reading PortListenerWatch::Finish(ListenerReading& reading, std::optional<ServerState> state) {
    Reading done{state, {}, nullptr};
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
    running_ = listeners_.StartReading(port_);
    runningState_ = state;
    runningForgotten_ = false;
}

std::vector<TcpListener> PortListenerWatch::ForPass(ServerState state) {
    if (running_ && running_->Ready() && !runningForgotten_) {
        latest_ = Finish(*running_, runningState_);
        running_.reset();
    }
    if (!latest_ || !Fits(latest_->state, state)) {
        latest_.reset();
        if (running_ && !runningForgotten_ && Fits(runningState_, state)) {
            latest_ = Finish(*running_, runningState_);
            running_.reset();
        } else {
            running_.reset();
            const std::unique_ptr<ListenerReading> fresh = listeners_.StartReading(port_);
            latest_ = Finish(*fresh, state);
        }
    }
    latest_->state = state;
    if (!running_) Begin(state);
    if (latest_->error) std::rethrow_exception(latest_->error);
    return latest_->listeners;
}

void PortListenerWatch::Forget() {
    latest_.reset();
    runningForgotten_ = true;
}
