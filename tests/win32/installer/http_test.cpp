// The system's HTTP client through the loopback proxy of the fixture.
#include <gtest/gtest.h>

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
    }
    int begins = 0;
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
