#include "netscan/sweep_pacing.h"

#include <algorithm>

SweepPacing::Clock::time_point SweepPacing::WaitEnd(Clock::time_point started, Clock::time_point sent,
                                                     bool last) const {
    if (last) return sent + period_;
    const Clock::time_point fresh = started + period_;
    const Clock::time_point scheduled = silentEnd_ ? std::min(*silentEnd_ + period_, fresh) : fresh;
    // Never before the query itself: at most one period is made up,
    // whatever the delay before this turn.
    return std::max(scheduled, sent);
}

void SweepPacing::WaitEnded(Clock::time_point end, bool replied) {
    if (replied)
        silentEnd_.reset();
    else
        silentEnd_ = end;
}
