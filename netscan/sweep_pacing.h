#pragma once
#include <chrono>
#include <optional>

// When the wait for each address's reply ends. An address gets one period,
// counted from the start of its turn; after a silent address the next
// period runs from where the last one should have ended, so the small
// overruns of the system's timer do not add up over a sweep. The schedule is
// never more than one period behind: a longer stall (the dialog's thread
// busy with a box or the main window's timer) is forgiven, not made up by a
// burst of queries. The last address always gets its whole period after its
// query, so its reply is in before the probe begins.
class SweepPacing {
public:
    using Clock = std::chrono::steady_clock;
    explicit SweepPacing(Clock::duration period) : period_(period) {}

    // `started`: the address's turn began; `sent`: its query went out.
    Clock::time_point WaitEnd(Clock::time_point started, Clock::time_point sent, bool last) const;
    // The wait that was to end at `end` is over; `replied` false when it ran out.
    void WaitEnded(Clock::time_point end, bool replied);

private:
    Clock::duration period_;
    std::optional<Clock::time_point> silentEnd_;  // the end of the last wait, when it ran out
};
