#include <gtest/gtest.h>

#include "server/port_listener_watch.h"
#include "platform/errors.h"

namespace {
// Readings numbered in the order they began; each gives one listener whose
// process id is its number, and comes in only when the test lets it.
struct Tables final : TcpListeners {
    struct Reading final : ListenerReading {
        Reading(Tables& t, std::uint32_t n) : tables(t), number(n) {}
        bool Ready() override { return number <= tables.cameIn; }
        std::vector<TcpListener> Take() override {
            tables.taken.push_back(number);
            if (tables.failing) throw PlatformError("Tabela niedostępna", 5);
            return {TcpListener{number, "x.exe", {}}};
        }
        Tables& tables;
        std::uint32_t number;
    };
    std::vector<TcpListener> ListeningOn(std::uint16_t) override { return {}; }
    std::unique_ptr<ListenerReading> StartReading(std::uint16_t port) override {
        EXPECT_EQ(port, 3050);
        return std::make_unique<Reading>(*this, ++begun);
    }
    bool ReadsInBackground() const override { return true; }
    std::uint32_t begun = 0;
    std::uint32_t cameIn = 0;  // readings up to this number have come in
    bool failing = false;
    std::vector<std::uint32_t> taken;
};

struct Watch : ::testing::Test {
    Tables tables;
    PortListenerWatch::Clock::time_point clock{};
    PortListenerWatch watch{tables, 3050, [this] { return clock; }};

    std::uint32_t Used(int state) { return watch.ForPass(state).at(0).processId; }
    void Later() { clock += PortListenerWatch::RenewAfter; }
};

TEST_F(Watch, APassTakesTheNewestReadingBegunWhileTheServersRanAsNow) {
    EXPECT_EQ(tables.begun, 1u);  // at once, before any pass

    // The first passes wait for the first reading and share it while it is new.
    EXPECT_EQ(Used(7), 1u);
    EXPECT_EQ(Used(7), 1u);
    EXPECT_EQ(tables.begun, 1u);
    // Served by an older one, a pass begins the next; until it has come in
    // the old one serves, nothing more begins, and then it serves.
    Later();
    EXPECT_EQ(Used(7), 1u);
    EXPECT_EQ(tables.begun, 2u);
    EXPECT_EQ(Used(7), 1u);
    EXPECT_EQ(tables.begun, 2u);
    tables.cameIn = 2;
    EXPECT_EQ(Used(7), 2u);

    // The servers changed: no reading begun before can serve, the pass
    // waits for one of its own, which then serves on.
    Later();
    EXPECT_EQ(Used(7), 2u);
    tables.cameIn = 3;
    EXPECT_EQ(Used(8), 4u);
    EXPECT_EQ(tables.taken, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Used(8), 4u);
}

TEST_F(Watch, AfterForgetThePassReadsAfresh) {
    EXPECT_EQ(Used(1), 1u);
    Later();
    EXPECT_EQ(Used(1), 1u);
    tables.cameIn = 2;  // reading 2 began before the change and has come in
    watch.Forget();
    EXPECT_EQ(Used(1), 3u);
    EXPECT_EQ(Used(1), 3u);
}

// A change of the servers that fails half-way has changed them all the same:
// the guard forgets on its way out, thrown through or not.
TEST_F(Watch, TheGuardForgetsBeforeTheChangeAndAfterItWhicheverWayItEnds) {
    EXPECT_EQ(Used(1), 1u);
    Later();
    EXPECT_EQ(Used(1), 1u);  // begins reading 2
    {
        const ListenerReadingsForgotten forgotten(watch);
        tables.cameIn = 2;
        EXPECT_EQ(Used(1), 3u);  // reading 2 began before the change
        Later();
        EXPECT_EQ(Used(1), 3u);  // begins reading 4, during the change
        tables.cameIn = 4;
    }
    EXPECT_EQ(Used(1), 5u);
    Later();
    EXPECT_EQ(Used(1), 5u);  // begins reading 6
    tables.cameIn = 6;
    EXPECT_THROW(
        {
            const ListenerReadingsForgotten forgotten(watch);
            throw PlatformError("Przełączenie przerwane", 5);
        },
        PlatformError);
    EXPECT_EQ(Used(1), 7u);
}

TEST_F(Watch, AnUnreadableTableIsRaisedToEveryPassItServes) {
    tables.failing = true;
    EXPECT_THROW(watch.ForPass(0), PlatformError);
    EXPECT_THROW(watch.ForPass(0), PlatformError);
    tables.failing = false;
    Later();
    EXPECT_THROW(watch.ForPass(0), PlatformError);  // begins reading 2
    tables.cameIn = 2;
    EXPECT_EQ(Used(0), 2u);
}
}  // namespace
