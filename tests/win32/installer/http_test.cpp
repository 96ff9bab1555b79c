// The system's HTTP client through the loopback proxy of the fixture.
#include <gtest/gtest.h>

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <functional>

#include "platform/errors.h"
#include "platform/win32/http_win32.h"
#include "tests/win32/installer/installer_test_support.h"

using namespace installertest;

namespace {
struct Collected final : HttpBodySink {
    void WorkBegin(std::int64_t a) override {
        ++begins;
        announced = a;
    }
    void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) override {
        body.append(reinterpret_cast<const char*>(piece), size);
        counts.push_back(count);
        calls.push_back(std::chrono::steady_clock::now());
    }
    void Waiting() override {
        waits.push_back(std::chrono::steady_clock::now());
        calls.push_back(waits.back());
        if (onWaiting) onWaiting();
    }
    int begins = 0;
    std::vector<std::chrono::steady_clock::time_point> waits;
    std::vector<std::chrono::steady_clock::time_point> calls;  // of Work and Waiting
    std::function<void()> onWaiting;
    std::int64_t announced = -1;
    std::string body;
    std::vector<std::int64_t> counts;
};

HttpGetRequest Request(const std::string& host, int proxyPort = ProxyPort()) {
    HttpGetRequest r;
    r.url = "http://" + host + "/_fb_files/firebird-2.5.1.exe";
    r.accept = "text/html, */*";
    r.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    r.proxyHost = "127.0.0.1";
    r.proxyPort = proxyPort;
    r.connectTimeoutMs = 5000;
    return r;
}

struct Http : ::testing::Test {
    Http() {
        RemoveProxyFile(L"mode");
        RemoveProxyFile(L"body");
        RemoveProxyFile(L"slow");
    }
    Win32HttpClient client;
    Collected sink;
};

TEST_F(Http, TheProxyGetsTheAbsoluteAddressAndTheHeaders) {
    const std::size_t before = ProxyRequests().size();
    client.Get(Request("download.invalid"), sink);
    const auto requests = ProxyRequests();
    ASSERT_EQ(requests.size(), before + 1);
    const std::string& head = requests.back();
    // WinHTTP writes the default port into the absolute address.
    EXPECT_EQ(head.substr(0, head.find('\r')), "GET http://download.invalid:80/_fb_files/firebird-2.5.1.exe HTTP/1.1");
    const std::string lines = head + "\r\n";
    EXPECT_NE(lines.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << head;
    EXPECT_NE(lines.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos) << head;
}

TEST_F(Http, TheBodyArrivesWithItsAnnouncedLengthAndRunningCount) {
    client.Get(Request("normal.test"), sink);
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.announced, 100'000);
    EXPECT_EQ(sink.body.size(), 100'000u);
    ASSERT_FALSE(sink.counts.empty());
    EXPECT_EQ(sink.counts.back(), 100'000);
    EXPECT_TRUE(std::is_sorted(sink.counts.begin(), sink.counts.end()));
}

TEST_F(Http, NoAnnouncedLengthGivesZeroAndTheWholeBody) {
    client.Get(Request("nolength.test"), sink);
    EXPECT_EQ(sink.announced, 0);
    EXPECT_EQ(sink.body.size(), 100'000u);
}

TEST_F(Http, FailuresAreErrors) {
    struct Case {
        const char* host;
        const char* text;  // part of the error's text; nullptr: any
    };
    for (const Case& c : {Case{"notfound.test", "404 Not Found"}, Case{"moved.test", "302"}, Case{"cut.test", nullptr}}) {
        SCOPED_TRACE(c.host);
        Collected s;
        try {
            client.Get(Request(c.host), s);
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            if (c.text) {
                EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
            }
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // The redirect was not followed: its target never reached the proxy.
    for (const auto& head : ProxyRequests()) EXPECT_EQ(head.find("moved.invalid"), std::string::npos);
}

TEST_F(Http, ARefusedConnectionIsAnError) {
    // Nothing listens on the discard port of the loopback.
    EXPECT_THROW(client.Get(Request("download.invalid", 9), sink), PlatformError);
    EXPECT_EQ(sink.begins, 0);
}
}  // namespace

namespace {
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Pieces of at most 64 KB, each handed over as it comes.
TEST_F(Http, TheBodyComesInPiecesOfAtMost64KB) {
    client.Get(Request("big.test"), sink);
    ASSERT_EQ(sink.body.size(), 20u * 1024 * 1024);
    std::int64_t previous = 0;
    for (std::int64_t count : sink.counts) {
        EXPECT_LE(count - previous, 64 * 1024);
        previous = count;
    }
}

// A slow line (100 000 bytes over 2 s, far below 64 KB a tick): what has
// come is handed over at every quarter second, so the count moves all along.
TEST_F(Http, ASlowBodyIsReportedAsItComes) {
    SetProxyFile(L"slow", "2");
    const auto start = Clock::now();
    client.Get(Request("slow.test"), sink);
    EXPECT_EQ(sink.body.size(), 100'000u);
    EXPECT_GE(sink.counts.size(), 6u);
    EXPECT_GE(SecondsSince(start), 1.5);
    Clock::time_point last = start;
    double longest = 0;
    for (auto w : sink.calls) {
        longest = std::max(longest, std::chrono::duration<double>(w - last).count());
        last = w;
    }
    EXPECT_LT(longest, 0.45);  // never more than a tick without a callback
}

// The proxy sends a tenth of the body and falls silent: the transfer ends at
// the stall bound with its own error, the callbacks coming all the while.
TEST_F(Http, AStalledTransferEndsAtItsBound) {
    HttpGetRequest r = Request("stall.test");
    r.stallTimeoutMs = 2000;
    const auto start = Clock::now();
    EXPECT_THROW(client.Get(r, sink), HttpStalled);
    const double took = SecondsSince(start);
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 3.5);
    // What came was handed over, up to the last read still waiting to fill
    // (Wine's reads return full).
    EXPECT_GE(sink.body.size(), 8'192u);
    EXPECT_LE(sink.body.size(), 10'000u);
    EXPECT_GE(sink.waits.size(), 6u);
    std::printf("stalled transfer ended after %.2f s, %zu waits\n", took, sink.waits.size());
}

// A caller that gives up (the cancel of the progress window) gets its own
// exception back at once, however silent the server.
TEST_F(Http, TheCallerCanGiveUpWhileTheServerIsSilent) {
    struct GiveUp {};
    HttpGetRequest r = Request("stall.test");
    r.stallTimeoutMs = 60'000;
    Clock::time_point asked;
    sink.onWaiting = [&] {
        if (sink.waits.size() == 4) {
            asked = Clock::now();
            throw GiveUp{};
        }
    };
    const auto start = Clock::now();
    EXPECT_THROW(client.Get(r, sink), GiveUp);
    const double back = SecondsSince(asked);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_LT(back, 1.0);
    std::printf("given up: Get returned %.2f s after the sink threw\n", back);
}
}  // namespace

namespace {
// The machine's proxy as "netsh winhttp set proxy" leaves it; put back to a
// direct connection afterwards (the prefix keeps HKLM).
struct MachineProxySetting : ::testing::Test {
    static void Set(const wchar_t* proxy) {
        WINHTTP_PROXY_INFO info{};
        info.dwAccessType = proxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
        info.lpszProxy = const_cast<wchar_t*>(proxy);
        ASSERT_TRUE(WinHttpSetDefaultProxyConfiguration(&info)) << GetLastError();
    }
    ~MachineProxySetting() override { Set(nullptr); }
    Win32HttpClient client;
};

TEST_F(MachineProxySetting, ReadAsTheSystemsClientKeepsIt) {
    Set(L"127.0.0.1:3128");
    EXPECT_EQ(client.MachineProxy(), "127.0.0.1:3128");
    Set(L"http=proxy.example:8080;https=proxy.example:8443");
    EXPECT_EQ(client.MachineProxy(), "http=proxy.example:8080;https=proxy.example:8443");
    Set(nullptr);
    EXPECT_EQ(client.MachineProxy(), std::nullopt);
}
}  // namespace
