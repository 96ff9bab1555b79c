#include <gtest/gtest.h>

#include "netscan/sweep_pacing.h"

namespace {
using namespace std::chrono_literals;
using Clock = SweepPacing::Clock;
const Clock::time_point T0{};

// Each case: what came before (a wait that ran out at `silentEnd`, or a
// reply), then the turn's start and send, and where its wait must end.
TEST(SweepPacing, EachWaitEndsWithinOnePeriodOfItsTurn) {
    struct Case {
        const char* name;
        bool afterSilence;
        Clock::duration silentEnd, started, sent;
        bool last;
        Clock::duration end;
    };
    const Case cases[] = {
        {"first address", false, 0ms, 0ms, 1ms, false, 10ms},
        {"after a reply", false, 0ms, 20ms, 21ms, false, 30ms},
        {"after a wait that overran by 2 ms", true, 10ms, 12ms, 12ms, false, 20ms},
        {"after a wait that ended early", true, 10ms, 5ms, 5ms, false, 15ms},
        {"after a stall of 2 s: no wait, and no more", true, 10ms, 2012ms, 2013ms, false, 2013ms},
        {"own progress step stalled", false, 0ms, 0ms, 500ms, false, 500ms},
        {"last address, behind schedule", true, 10ms, 12ms, 13ms, true, 23ms},
        {"last address after a stall", true, 10ms, 2012ms, 2013ms, true, 2023ms},
    };
    for (const Case& c : cases) {
        SweepPacing pacing(10ms);
        if (c.afterSilence) pacing.WaitEnded(T0 + c.silentEnd, false);
        EXPECT_EQ(pacing.WaitEnd(T0 + c.started, T0 + c.sent, c.last), T0 + c.end) << c.name;
    }
}

// A stall is made up by one address at most: the next is paced again.
TEST(SweepPacing, AStallIsNotMadeUpByABurst) {
    SweepPacing pacing(10ms);
    Clock::time_point now = T0;
    Clock::time_point end = pacing.WaitEnd(now, now, false);
    pacing.WaitEnded(end, false);
    now = end + 2s;  // the dialog's thread was busy
    int unpaced = 0;
    for (int address = 0; address < 20; ++address) {
        end = pacing.WaitEnd(now, now, false);
        if (end - now < 5ms) ++unpaced;
        pacing.WaitEnded(end, false);
        now = end + 1ms;  // every wait overruns a little
    }
    EXPECT_EQ(unpaced, 1);
}

}  // namespace
