#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>

#include "common/wire_handshake.h"
#include "netscan/uQelFoNetScan.h"
#include "tests/support/simulated_windows.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes Recorded(const std::string& name) {
    std::ifstream in(std::string(USTAWNIK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The real server's answers to the three requests, by its settings:
// "default", "enabled" (WireCrypt = Enabled alone) or "open" (and Legacy_Auth).
std::map<Bytes, TcpReply> RealServer(const std::string& setup) {
    return {{wire::LegacyConnectRequest(), {TcpReply::End::Whole, Recorded("fb30-" + setup + "-legacy.bin")}},
            {wire::GenerationConnectRequest(), {TcpReply::End::Whole, Recorded("fb30-" + setup + "-generation.bin")}},
            {wire::LegacyLoginConnectRequest(), {TcpReply::End::Whole, Recorded("fb30-" + setup + "-login.bin")}}};
}

std::map<Bytes, TcpReply> WebServer() {
    const std::string text = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
    const TcpReply reply{TcpReply::End::Whole, Bytes(text.begin(), text.end())};
    return {{wire::LegacyConnectRequest(), reply},
            {wire::GenerationConnectRequest(), reply},
            {wire::LegacyLoginConnectRequest(), reply}};
}

struct ServerColumn : ::testing::Test {
    SimulatedWindows windows;
    SimulatedNetwork& net = windows.network;
    Platform platform = windows.platform();
    TQelFoNetScan form{platform};
    const std::string s = "198.51.100.";

    ServerColumn() {
        net.Attach(form);
        form.FormCreate();
        form.FPort = 3050;
        form.cbIP.Items = {"198.51.100.37"};
        form.cbIP.ItemIndex = 0;
        form.cbIPPropertiesChange();
        form.cbAllComp.Checked = true;
    }
    ~ServerColumn() override {
        net.dialog.Run([&] { form.FormClose(); });
        form.FormDestroy();
    }
    void Server(const std::string& last, std::map<Bytes, TcpReply> answers) {
        net.hosts[s + last].acceptsTcp = true;
        net.hosts[s + last].answers = std::move(answers);
    }
    std::map<std::string, std::string> Column() {
        std::map<std::string, std::string> shown;
        for (const auto& row : form.gtvComputers.Rows)
            shown[Cell(row, ScanColumnId::IP)] = Cell(row, ScanColumnId::Serwer);
        return shown;
    }
};

TEST_F(ServerColumn, ShowsWhatAnswersOnEveryHostThatAccepted) {
    Server("10", RealServer("open"));
    Server("20", RealServer("default"));
    Server("21", RealServer("enabled"));
    Server("30", WebServer());
    Server("140", {});  // accepts and never answers
    net.hosts[s + "50"].replies.push_back({0});  // answers the sweep with nothing usable, no server
    net.dialog.Run([&] { form.btnStartClick(); });
    ASSERT_TRUE(net.WaitForScan(form));

    EXPECT_EQ(Column(), (std::map<std::string, std::string>{
                            {s + "10", "Firebird 3.0: wpuszcza klientów 2.5"},
                            {s + "21", "Firebird 3.0: odrzuca logowanie klientów 2.5 (brak Legacy_Auth)"},
                            {s + "140", "nie odpowiada"},
                            {s + "20", "Firebird 3.0 lub nowszy: odrzuca klientów 2.5 (wymaga szyfrowania)"},
                            {s + "30", "inna usługa"},
                        }));
    // "OK" under "Instancja" stays as it was.
    for (const auto& row : form.gtvComputers.Rows) EXPECT_EQ(Cell(row, ScanColumnId::Instancja), "OK");
    // Only the hosts that accepted are asked, each with the three requests, within the bound.
    std::multiset<std::string> asked;
    for (const auto& batch : net.exchangeBatches) asked.insert(batch.begin(), batch.end());
    std::multiset<std::string> expected;
    for (const char* host : {"10", "140", "20", "21", "30"})
        for (int i = 0; i < 3; ++i) expected.insert(s + host);
    EXPECT_EQ(asked, expected);
    for (const unsigned t : net.exchangeTimeouts) EXPECT_EQ(t, 500u);
    EXPECT_EQ(net.exchangesRunning, 0);
}

TEST_F(ServerColumn, SilentHostsOfEveryBatchWaitSideBySide) {
    // One silent acceptor in each batch of the probe: their waits overlap
    // the later batches and each other, not one after another.
    for (const char* last : {"10", "100", "150", "250"}) Server(last, {});
    const auto started = Clock::now();
    net.dialog.Run([&] { form.btnStartClick(); });
    ASSERT_TRUE(net.WaitForScan(form));
    EXPECT_GE(net.mostExchangesAtOnce, 2);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(4 * 500));
    for (const auto& [ip, text] : Column()) EXPECT_EQ(text, "nie odpowiada") << ip;
}

TEST_F(ServerColumn, StopAndCloseEndTheExchangesAtOnceWithNothingGuessed) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "stopped");
        SimulatedWindows w;
        Platform p = w.platform();
        TQelFoNetScan f(p);
        w.network.Attach(f);
        f.FormCreate();
        f.FPort = 3050;
        f.cbIP.Items = {"198.51.100.37"};
        f.cbIP.ItemIndex = 0;
        f.cbIPPropertiesChange();
        f.cbAllComp.Checked = true;
        w.network.hosts[s + "250"].acceptsTcp = true;  // silent, in the last batch
        Clock::time_point stopped{};
        // The stop or close comes as soon as the silent host's exchange has begun.
        std::thread stopper([&] {
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < deadline && w.network.dialog.Run([&] { return w.network.exchangeBatches.empty(); }))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopped = Clock::now();
            w.network.dialog.Run([&] { close ? f.FormClose() : f.btnStopClick(); });
        });
        w.network.dialog.Run([&] { f.btnStartClick(); });
        ASSERT_TRUE(w.network.WaitForScan(f));
        const auto ended = Clock::now();
        stopper.join();
        EXPECT_LT(ended - stopped, std::chrono::milliseconds(250));
        for (const auto& row : f.gtvComputers.Rows) EXPECT_EQ(Cell(row, ScanColumnId::Serwer), "");
        w.network.dialog.Run([&] { f.FormClose(); });
        f.FormDestroy();
    }
}

}  // namespace
