#include <gtest/gtest.h>

#include "app/port_listener_watch.h"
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
    std::uint32_t begun = 0;
    std::uint32_t cameIn = 0;  // readings up to this number have come in
    bool failing = false;
    std::vector<std::uint32_t> taken;
};

std::uint32_t Used(PortListenerWatch& watch, int state) { return watch.ForPass(state).at(0).processId; }

TEST(PortListenerWatch, APassTakesTheNewestReadingBegunWhileTheServersRanAsNow) {
    Tables tables;
    PortListenerWatch watch(tables, 3050);
    EXPECT_EQ(tables.begun, 1u);  // at once, before any pass

    // The first pass waits for the first reading and leaves the next running.
    EXPECT_EQ(Used(watch, 7), 1u);
    EXPECT_EQ(tables.begun, 2u);
    // The next reading has not come in: the last one serves, nothing new begins.
    EXPECT_EQ(Used(watch, 7), 1u);
    EXPECT_EQ(tables.begun, 2u);
    // Once it has, it serves, and another begins.
    tables.cameIn = 2;
    EXPECT_EQ(Used(watch, 7), 2u);
    EXPECT_EQ(tables.begun, 3u);

    // The servers changed: a reading begun before cannot serve, the pass
    // waits for one of its own.
    tables.cameIn = 3;
    EXPECT_EQ(Used(watch, 8), 4u);
    EXPECT_EQ(tables.begun, 5u);
    EXPECT_EQ(tables.taken, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Used(watch, 8), 4u);
}

TEST(PortListenerWatch, AfterForgetThePassReadsAfresh) {
    Tables tables;
    PortListenerWatch watch(tables, 3050);
    tables.cameIn = 1;
    EXPECT_EQ(Used(watch, 1), 1u);
    tables.cameIn = 2;  // reading 2 began before the change and has come in
    watch.Forget();
    EXPECT_EQ(Used(watch, 1), 3u);
    EXPECT_EQ(Used(watch, 1), 3u);
}

TEST(PortListenerWatch, AnUnreadableTableIsRaisedToEveryPassItServes) {
    Tables tables;
    tables.failing = true;
    PortListenerWatch watch(tables, 3050);
    EXPECT_THROW(watch.ForPass(0), PlatformError);
    EXPECT_THROW(watch.ForPass(0), PlatformError);
    tables.failing = false;
    tables.cameIn = 2;
    EXPECT_EQ(Used(watch, 0), 2u);
}
}  // namespace
