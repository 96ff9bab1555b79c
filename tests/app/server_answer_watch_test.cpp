#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/server_answer_finding.h"
#include "app/server_answer_watch.h"
#include "common/wire_handshake.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = ServerAnswer::Kind;

// Every question is held until the test lets it end (or its stop), then
// answers as the server is set up at that moment.
struct HeldNetwork final : ScanNetwork {
    std::mutex lock;
    std::condition_variable changed;
    int asked = 0;
    int released = 0;  // questions up to this number may end
    bool silent = false;
    std::vector<TcpExchange> last;

    std::unique_ptr<NodeStatusSocket> OpenNodeStatusSocket(std::uintptr_t, unsigned) override { return nullptr; }
    std::unique_ptr<ReplyEvent> CreateReplyEvent() override { return nullptr; }
    std::vector<bool> ProbeTcpPorts(const std::vector<std::string>&, std::uint16_t, unsigned) override { return {}; }
    std::vector<TcpReply> ExchangeTcp(const std::vector<TcpExchange>& exchanges, std::size_t, 
                                      const std::function<bool(const std::vector<std::uint8_t>&)>&, unsigned timeout,
                                      const std::atomic<bool>& stop) override {
        std::unique_lock held(lock);
        last = exchanges;
        const int number = ++asked;
        changed.notify_all();
        // Like the real call, never past its own bound.
        // The stop is a flag, as the real call sees it: looked at every millisecond.
        const auto end = Clock::now() + std::chrono::milliseconds(timeout);
        while (released < number && !stop && Clock::now() < end) changed.wait_for(held, std::chrono::milliseconds(1));
        if (stop) return {{TcpReply::End::Stopped, {}}, {TcpReply::End::Stopped, {}}};
        if (silent || released < number) return {{TcpReply::End::TimeUp, {}}, {TcpReply::End::TimeUp, {}}};
        return {{TcpReply::End::Whole, {0, 0, 0, 3, 0xff, 0xff, 0x80, 0x0c, 0, 0, 0, 1, 0, 0, 0, 5}},
                {TcpReply::End::Whole, {0, 0, 0, 4}}};
    }
    void Release(int upTo) {
        std::lock_guard held(lock);
        released = upTo;
        changed.notify_all();
    }
    void WaitAsked(int n) {
        std::unique_lock held(lock);
        changed.wait_for(held, std::chrono::seconds(5), [&] { return asked >= n; });
    }
};

TEST(ServerAnswerWatch, AsksTheLocalPortWithBothRequestsOnceAPassAndServesTheNewestAnswer) {
    HeldNetwork net;
    net.Release(1);
    ServerAnswerWatch watch(net);
    // The first pass has nothing older: it waits for its own answer.
    const auto first = watch.ForPass(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, Kind::Firebird2OrInterBase);
    ASSERT_EQ(net.last.size(), 2u);
    EXPECT_EQ(net.last[0].host, "127.0.0.1");
    EXPECT_EQ(net.last[0].port, 3050);
    EXPECT_EQ(net.last[0].request, wire::LegacyConnectRequest());
    EXPECT_EQ(net.last[1].request, wire::CurrentConnectRequest());
    // The next pass takes that answer at once and asks again in the background.
    const auto started = Clock::now();
    EXPECT_EQ(watch.ForPass(2), first);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
    net.WaitAsked(2);
    EXPECT_EQ(net.asked, 2);
}

TEST(ServerAnswerWatch, ASilentServerHoldsOnlyTheFirstPassAndNeverLongerThanTheBound) {
    HeldNetwork net;
    net.silent = true;  // nothing released either: the question runs out its bound
    ServerAnswerWatch watch(net);
    auto started = Clock::now();
    const auto first = watch.ForPass(2);
    const auto waited = Clock::now() - started;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, Kind::Silent);
    EXPECT_LT(waited, std::chrono::milliseconds(ServerAnswerMilliseconds) + ServerAnswerWatch::Slack +
                          std::chrono::milliseconds(100));
    started = Clock::now();
    EXPECT_EQ(watch.ForPass(2)->kind, Kind::Silent);  // the newest answer, not a new wait
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
}

TEST(ServerAnswerWatch, AnAnswerOfOtherServersOrFromBeforeAForgetServesNobody) {
    HeldNetwork net;
    net.Release(1);
    ServerAnswerWatch watch(net);
    ASSERT_TRUE(watch.ForPass(2));
    EXPECT_EQ(net.asked, 1);
    // The servers changed: the pass waits for a question of its own.
    net.Release(2);
    EXPECT_TRUE(watch.ForPass(3));
    EXPECT_EQ(net.asked, 2);
    watch.Forget();
    net.Release(3);
    EXPECT_TRUE(watch.ForPass(3));
    EXPECT_EQ(net.asked, 3);
}

TEST(ServerAnswerWatch, EndingStopsARunningQuestionAtOnce) {
    HeldNetwork net;
    Clock::time_point ending;
    {
        ServerAnswerWatch watch(net);
        net.Release(1);
        ASSERT_TRUE(watch.ForPass(2));
        ASSERT_TRUE(watch.ForPass(2));  // begins the second question, which nothing releases
        net.WaitAsked(2);
        ending = Clock::now();
    }
    EXPECT_LT(Clock::now() - ending, std::chrono::milliseconds(200));
}

TEST(ServerAnswerFinding, NamesTheSettingOrTheSilenceAndNothingElse) {
    struct Case {
        ServerAnswer answer;
        std::optional<FindingCode> code;
        std::string text;
    } cases[] = {
        {{Kind::Silent, 0, false, ""}, FindingCode::FirebirdNotAnswering,
         "Serwer na porcie 3050 przyjmuje połączenia, ale nie odpowiada."},
        {{Kind::RefusesLegacyClients, 0, true, ""}, FindingCode::FirebirdRefusesOlderClients,
         "Serwer Firebird odrzuca klientów Firebird 2.5, bo wymaga szyfrowania połączeń: ustaw WireCrypt = Enabled "
         "w pliku firebird.conf i uruchom serwer ponownie."},
        {{Kind::RefusesLegacyClients, 0, false, "kod błędu 335546088"}, FindingCode::FirebirdRefusesOlderClients,
         "Serwer Firebird odrzuca klientów Firebird 2.5 (kod błędu 335546088)."},
        {{Kind::RefusesLegacyClients, 0, false, ""}, FindingCode::FirebirdRefusesOlderClients,
         "Serwer Firebird odrzuca klientów Firebird 2.5."},
        {{Kind::Firebird3OrNewer, 12, false, ""}, std::nullopt, ""},
        {{Kind::Firebird2OrInterBase, 10, false, ""}, std::nullopt, ""},
        {{Kind::OtherService, 0, false, ""}, std::nullopt, ""},
        {{Kind::NoConnection, 0, false, ""}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ServerAnswerText(c.answer));
        const std::optional<Finding> f = ServerAnswerFinding(c.answer);
        ASSERT_EQ(f.has_value(), c.code.has_value());
        if (!f) continue;
        EXPECT_EQ(f->code, *c.code);
        EXPECT_EQ(f->text, c.text);
    }
}

}  // namespace
