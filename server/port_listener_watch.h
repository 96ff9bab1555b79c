#pragma once
#include <cstdint>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "server/watch_forgotten.h"
#include "platform/tcp_listeners.h"

// The listeners of one port for the diagnosis, read in the background. Under
// some systems (Wine) one reading of the tables takes longer than all the rest
// of a pass, and slows the system's other answers while it runs (elsewhere
// every pass reads them itself). So a pass
// takes the newest reading that has come in, and a pass served by a reading
// older than RenewAfter begins the next one. A reading is only taken while the
// servers run as they did when it began; otherwise, and after Forget, the pass
// waits for a fresh one. What a pass reports about the port is thus about one
// timer tick old at most, and never from before a change of the servers.
class PortListenerWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Half the window's timer period: every tick's pass renews.
    static constexpr Clock::duration RenewAfter = std::chrono::seconds(5);
    // What the servers were doing when a reading began (compared, never read).
    using ServerState = int;

    // Begins the first reading at once: it runs while the window is made.
    PortListenerWatch(TcpListeners& listeners, std::uint16_t port,
                      std::function<Clock::time_point()> now = Clock::now);
    ~PortListenerWatch();
    PortListenerWatch(const PortListenerWatch&) = delete;
    PortListenerWatch& operator=(const PortListenerWatch&) = delete;

    // The listeners for a pass that found the servers in `state`; raises
    // what the reading raised (PlatformError when the tables cannot be read).
    std::vector<TcpListener> ForPass(ServerState state);
    // The program changed the servers (a switch): nothing read before counts.
    void Forget();

private:
    struct Reading {
        Clock::time_point begun;
        std::optional<ServerState> state;  // none: begun before the first pass
        std::vector<TcpListener> listeners;
        std::exception_ptr error;
    };
    static Reading Finish(ListenerReading& reading, Clock::time_point begun, std::optional<ServerState> state);
    bool Fits(const std::optional<ServerState>& begunIn, ServerState now) const;
    void Begin(std::optional<ServerState> state);

    TcpListeners& listeners_;
    std::uint16_t port_;
    std::function<Clock::time_point()> now_;
    std::unique_ptr<ListenerReading> running_;
    Clock::time_point runningBegun_;
    std::optional<ServerState> runningState_;
    bool runningForgotten_ = false;
    std::optional<Reading> latest_;
};

using ListenerReadingsForgotten = WatchForgotten<PortListenerWatch>;
