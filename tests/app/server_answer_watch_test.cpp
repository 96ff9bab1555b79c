#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "diagnosis/server_answer_finding.h"
#include "diagnosis/server_answer_watch.h"
#include "common/wire_handshake.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = ServerAnswer::Kind;
using Bytes = std::vector<std::uint8_t>;

Bytes HexBytes(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Every question is held until the test lets it end (or its stop), then
// answers as a 3.0 server opened to 2.5 clients does.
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
        std::vector<TcpReply> replies;
        for (const TcpExchange& e : exchanges) {
            if (stop) replies.push_back({TcpReply::End::Stopped, {}});
            else if (silent || released < number) replies.push_back({TcpReply::End::TimeUp, {}});
            else if (e.request == wire::LegacyConnectRequest())
                replies.push_back({TcpReply::End::Whole, HexBytes("00000003ffff800c0000000100000005")});
            else if (e.request == wire::GenerationConnectRequest())
                replies.push_back({TcpReply::End::Whole, HexBytes("00000003ffff800f0000000100000005")});
            else
                replies.push_back({TcpReply::End::Whole,
                                   HexBytes("0000005effff800f0000000100000005000000000000000b4c65676163795f417574680000"
                                            "0000000000000000")});
        }
        return replies;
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
    std::size_t LastCount() {
        std::lock_guard held(lock);
        return last.size();
    }
};

TEST(ServerAnswerWatch, AsksTheAddressTheServerListensOnAndTheLoginQuestionOnceAServer) {
    HeldNetwork net;
    net.Release(1);
    ServerAnswerWatch watch(net);
    // The first pass has nothing older: it waits for its own answer.
    const auto first = watch.ForPass("a", "192.0.2.7");
    ASSERT_TRUE(first);
    EXPECT_EQ(ServerAnswerText(*first), "Firebird 3.0: wpuszcza klientów 2.5");
    ASSERT_EQ(net.last.size(), 3u);
    EXPECT_EQ(net.last[0].host, "192.0.2.7");
    EXPECT_EQ(net.last[0].port, 3050);
    EXPECT_EQ(net.last[0].request, wire::LegacyConnectRequest());
    EXPECT_EQ(net.last[1].request, wire::GenerationConnectRequest());
    EXPECT_EQ(net.last[2].request, wire::LegacyLoginConnectRequest());
    // The next pass takes that answer at once and asks again in the
    // background, without the login question: the server read it at start.
    const auto started = Clock::now();
    EXPECT_EQ(watch.ForPass("a", "192.0.2.7"), first);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
    net.WaitAsked(2);
    EXPECT_EQ(net.LastCount(), 2u);
    net.Release(2);
    for (int i = 0; i < 200 && watch.ForPass("a", "192.0.2.7") != first; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(watch.ForPass("a", "192.0.2.7"), first);  // the login's answer kept
}

TEST(ServerAnswerWatch, ASilentServerHoldsOnlyTheFirstPassAndNeverLongerThanTheBound) {
    HeldNetwork net;
    net.silent = true;  // nothing released either: the question runs out its bound
    ServerAnswerWatch watch(net);
    auto started = Clock::now();
    const auto first = watch.ForPass("a");
    const auto waited = Clock::now() - started;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, Kind::Silent);
    EXPECT_LT(waited, std::chrono::milliseconds(ServerAnswerMilliseconds) + ServerAnswerWatch::Slack +
                          std::chrono::milliseconds(100));
    started = Clock::now();
    EXPECT_EQ(watch.ForPass("a")->kind, Kind::Silent);  // the newest answer, not a new wait
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
}

TEST(ServerAnswerWatch, AfterTheFirstPassAChangedServerOrAForgetNeverHoldsAPass) {
    HeldNetwork net;
    net.Release(1);
    ServerAnswerWatch watch(net);
    ASSERT_TRUE(watch.ForPass("a"));
    // Another process, folder or set of servers: the answer from before
    // serves nobody, and the pass does not wait for the new one.
    auto started = Clock::now();
    EXPECT_FALSE(watch.ForPass("b"));
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
    net.Release(2);
    net.WaitAsked(2);
    std::optional<ServerAnswer> later;
    for (int i = 0; i < 200 && !(later = watch.ForPass("b")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(later);
    watch.Forget();  // the program restarted the server, or switched
    started = Clock::now();
    EXPECT_FALSE(watch.ForPass("b"));
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(100));
}

TEST(ServerAnswerWatch, EndingStopsARunningQuestionAtOnce) {
    HeldNetwork net;
    Clock::time_point ending;
    {
        ServerAnswerWatch watch(net);
        net.Release(1);
        ASSERT_TRUE(watch.ForPass("a"));
        ASSERT_TRUE(watch.ForPass("a"));  // begins the second question, which nothing releases
        net.WaitAsked(2);
        ending = Clock::now();
    }
    EXPECT_LT(Clock::now() - ending, std::chrono::milliseconds(200));
}

// A network that ignores both the timeout and the stop: the bound must be
// the watch's own, or the first pass waits as long as the network does.
struct DeafNetwork final : ScanNetwork {
    std::unique_ptr<NodeStatusSocket> OpenNodeStatusSocket(std::uintptr_t, unsigned) override { return nullptr; }
    std::unique_ptr<ReplyEvent> CreateReplyEvent() override { return nullptr; }
    std::vector<bool> ProbeTcpPorts(const std::vector<std::string>&, std::uint16_t, unsigned) override { return {}; }
    std::vector<TcpReply> ExchangeTcp(const std::vector<TcpExchange>& exchanges, std::size_t,
                                      const std::function<bool(const std::vector<std::uint8_t>&)>&, unsigned,
                                      const std::atomic<bool>&) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return std::vector<TcpReply>(exchanges.size(), TcpReply{TcpReply::End::TimeUp, {}});
    }
};

TEST(ServerAnswerWatch, KeepsItsBoundWhenTheNetworkIgnoresTheTimeout) {
    DeafNetwork net;
    ServerAnswerWatch watch(net);
    const auto started = Clock::now();
    EXPECT_FALSE(watch.ForPass("a"));
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(ServerAnswerMilliseconds) + ServerAnswerWatch::Slack +
                                          std::chrono::milliseconds(100));
}

TEST(ServerAnswerFinding, NamesTheSilenceOrTheCloseAndNothingElse) {
    struct Case {
        Kind kind;
        std::optional<std::string> text;
    } cases[] = {
        {Kind::Silent, "Serwer na porcie 3050 przyjmuje połączenia, ale nie odpowiada."},
        {Kind::ClosesAtOnce, "Serwer na porcie 3050 przyjmuje połączenia i zamyka je bez odpowiedzi."},
        {Kind::RefusesLegacyClients, std::nullopt},  // the finding of app/legacy_clients_finding.h
        {Kind::Firebird3OrNewer, std::nullopt},
        {Kind::Firebird2OrInterBase, std::nullopt},
        {Kind::OlderProtocolOnly, std::nullopt},
        {Kind::OtherService, std::nullopt},
        {Kind::NoConnection, std::nullopt},
    };
    for (const Case& c : cases) {
        ServerAnswer answer;
        answer.kind = c.kind;
        const std::optional<Finding> f = ServerAnswerFinding(answer);
        ASSERT_EQ(f.has_value(), c.text.has_value()) << ServerAnswerText(answer);
        if (!f) continue;
        EXPECT_EQ(f->code, FindingCode::FirebirdNotAnswering);
        EXPECT_EQ(f->text, *c.text);
    }
}

}  // namespace
