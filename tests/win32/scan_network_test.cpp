// The network scan's sockets and event through the real Winsock, on loopback
// only: a responder of our own, a listener and a closed port.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "netscan/nbstat_codec.h"
#include "platform/win32/scan_network_win32.h"
#include "platform/win32/unique_handle.h"

namespace {
using namespace std::chrono_literals;
constexpr UINT NotifyMessage = WM_USER + 1;
constexpr std::uint32_t Loopback = 0x7F000001;

struct Winsock {
    Winsock() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
};

// A socket bound to a free loopback port; its port in network order.
unique_socket BoundLoopback(int type, u_short& port) {
    unique_socket s(socket(AF_INET, type, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(Loopback);
    bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    int length = sizeof a;
    getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &length);
    port = a.sin_port;
    return s;
}

struct MessageWindow {
    HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~MessageWindow() { DestroyWindow(h); }
    // The next notification for the socket, pumping for at most a second.
    bool WaitForNotification(std::uintptr_t socket) {
        const auto end = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < end) {
            MSG m;
            while (PeekMessageW(&m, h, NotifyMessage, NotifyMessage, PM_REMOVE))
                if (m.wParam == socket && LOWORD(m.lParam) == FD_READ) return true;
            Sleep(5);
        }
        return false;
    }
};

TEST(ScanNetwork, AQueryGoesOutAndTheReplyIsAnnouncedAndRead) {
    Winsock winsock;
    Win32ScanNetwork network;
    MessageWindow window;
    ASSERT_NE(window.h, nullptr);
    u_short port = 0;
    const unique_socket responder = BoundLoopback(SOCK_DGRAM, port);
    auto socket = network.OpenNodeStatusSocket(reinterpret_cast<std::uintptr_t>(window.h), NotifyMessage);
    ASSERT_NE(socket, nullptr);

    const auto& query = nbstat::NodeStatusQuery();
    socket->SendTo(Loopback, ntohs(port), query.data(), query.size());
    char received[100];
    sockaddr_in from{};
    int fromLength = sizeof from;
    ASSERT_EQ(recvfrom(responder.get(), received, sizeof received, 0, reinterpret_cast<sockaddr*>(&from), &fromLength),
              50);
    EXPECT_EQ(std::memcmp(received, query.data(), 50), 0);

    const char reply[] = "reply";
    sendto(responder.get(), reply, 5, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    ASSERT_TRUE(window.WaitForNotification(socket->Id()));
    const auto datagram = socket->ReceiveFrom(nbstat::ReceiveBufferSize);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(datagram->bytes, (std::vector<std::uint8_t>{'r', 'e', 'p', 'l', 'y'}));
    EXPECT_EQ(datagram->sender, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));

    // Longer than the buffer: dropped as a failed receive.
    const std::string big(600, 'x');
    sendto(responder.get(), big.data(), 600, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    ASSERT_TRUE(window.WaitForNotification(socket->Id()));
    EXPECT_FALSE(socket->ReceiveFrom(nbstat::ReceiveBufferSize).has_value());

    // A send the system refuses (the broadcast address without the option)
    // returns at once.
    const auto start = std::chrono::steady_clock::now();
    socket->SendTo(0xC63364FF, 137, query.data(), query.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(ScanNetwork, TheReplyEventPacesByWaitingAtMostItsTime) {
    Win32ScanNetwork network;
    const auto event = network.CreateReplyEvent();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event->Wait(10));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 9ms);
    event->Set();
    EXPECT_TRUE(event->Wait(10));
    EXPECT_TRUE(event->Wait(0));  // manual reset: stays set
    event->Reset();
    EXPECT_FALSE(event->Wait(0));
}

// Another copy of the program, or anything else, setting an event of the
// old shared name does not end this scan's waits, and two scans pace apart.
TEST(ScanNetwork, EachScanHasAReplyEventOfItsOwn) {
    Win32ScanNetwork network;
    const unique_event shared(CreateEventW(nullptr, TRUE, TRUE, L"WAIT_ACK"));
    ASSERT_TRUE(shared);
    const auto first = network.CreateReplyEvent();
    const auto second = network.CreateReplyEvent();
    EXPECT_FALSE(first->Wait(0));
    EXPECT_FALSE(second->Wait(0));
    first->Set();
    EXPECT_TRUE(first->Wait(0));
    EXPECT_FALSE(second->Wait(0));
    ResetEvent(shared.get());
    first->Set();
    EXPECT_EQ(WaitForSingleObject(shared.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(ScanNetwork, TheProbeTriesEveryHostAtOnce) {
    Winsock winsock;
    Win32ScanNetwork network;
    u_short open = 0, closed = 0;
    const unique_socket listener = BoundLoopback(SOCK_STREAM, open);
    listen(listener.get(), SOMAXCONN);
    { const unique_socket gone = BoundLoopback(SOCK_STREAM, closed); }  // a port nobody listens on
    std::vector<std::string> hosts;
    std::vector<bool> expected;
    for (int i = 0; i < 20; ++i) {
        hosts.push_back(i % 2 ? "127.0.0.1" : "not an address");
        expected.push_back(i % 2 == 1);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(network.ProbeTcpPorts(hosts, ntohs(open), 100), expected);
    EXPECT_EQ(network.ProbeTcpPorts({"127.0.0.1"}, ntohs(closed), 100), std::vector<bool>{false});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// A loopback server of our own for the exchanges: each connection it accepts
// gets `answer` once the whole request of `requestSize` bytes has come (or
// nothing, when silent), then stays open until the client closes.
struct Answering {
    u_short port = 0;
    unique_socket listener = BoundLoopback(SOCK_STREAM, port);
    std::vector<std::uint8_t> answer;
    std::size_t requestSize = 0;
    bool silent = false;
    std::atomic<int> requestsWhole{0};
    std::atomic<bool> done{false};
    std::thread serving;

    void Start() {
        listen(listener.get(), SOMAXCONN);
        serving = std::thread([this] {
            std::vector<unique_socket> clients;
            while (!done) {
                fd_set r;
                FD_ZERO(&r);
                FD_SET(listener.get(), &r);
                timeval t{0, 10000};
                if (select(0, &r, nullptr, nullptr, &t) <= 0) continue;
                unique_socket c(accept(listener.get(), nullptr, nullptr));
                std::vector<char> request(requestSize);
                int got = 0;
                while (got < static_cast<int>(requestSize)) {
                    const int n = recv(c.get(), request.data() + got, static_cast<int>(requestSize) - got, 0);
                    if (n <= 0) break;
                    got += n;
                }
                if (got == static_cast<int>(requestSize)) ++requestsWhole;
                if (!silent) send(c.get(), reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), 0);
                clients.push_back(std::move(c));
            }
        });
    }
    ~Answering() {
        done = true;
        if (serving.joinable()) serving.join();
    }
};

TEST(ScanNetwork, AnExchangeSendsTheRequestAndReadsUntilTheAnswerIsWhole) {
    Winsock winsock;
    Win32ScanNetwork network;
    const std::vector<std::uint8_t> request(100, 0x42);
    Answering server;
    server.requestSize = request.size();
    server.answer = {0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    server.Start();
    Answering silent;
    silent.requestSize = request.size();
    silent.silent = true;
    silent.Start();
    u_short closed = 0;
    { const unique_socket gone = BoundLoopback(SOCK_STREAM, closed); }
    const auto wholeAt16 = [](const std::vector<std::uint8_t>& bytes) { return bytes.size() >= 16; };
    const std::atomic<bool> never{false};

    auto start = std::chrono::steady_clock::now();
    const std::vector<TcpReply> replies = network.ExchangeTcp(
        {{"127.0.0.1", ntohs(server.port), request}, {"127.0.0.1", ntohs(server.port), request},
         {"127.0.0.1", ntohs(closed), request}, {"not an address", 3050, request}},
        1024, wholeAt16, 500, never);
    // The answers end the call, not the time: nobody is silent here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);
    ASSERT_EQ(replies.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_EQ(replies[i].end, TcpReply::End::Whole);
        EXPECT_EQ(replies[i].bytes, server.answer);
    }
    EXPECT_EQ(replies[2].end, TcpReply::End::NotConnected);
    EXPECT_EQ(replies[3].end, TcpReply::End::NotConnected);
    EXPECT_EQ(server.requestsWhole, 2);

    // A silent server runs out the time, and only the time; a short capacity
    // ends a longer answer as full.
    start = std::chrono::steady_clock::now();
    const std::vector<TcpReply> waited = network.ExchangeTcp(
        {{"127.0.0.1", ntohs(silent.port), request}, {"127.0.0.1", ntohs(server.port), request}}, 8,
        [](const std::vector<std::uint8_t>&) { return false; }, 300, never);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 600ms);
    ASSERT_EQ(waited.size(), 2u);
    EXPECT_EQ(waited[0].end, TcpReply::End::TimeUp);
    EXPECT_TRUE(waited[0].bytes.empty());
    EXPECT_EQ(waited[1].end, TcpReply::End::Full);
    EXPECT_EQ(waited[1].bytes.size(), 8u);
}

TEST(ScanNetwork, AStopEndsTheExchangesWithinASlice) {
    Winsock winsock;
    Win32ScanNetwork network;
    const std::vector<std::uint8_t> request(40, 1);
    Answering silent;
    silent.requestSize = request.size();
    silent.silent = true;
    silent.Start();
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        Sleep(100);
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const std::vector<TcpReply> replies = network.ExchangeTcp(
        {{"127.0.0.1", ntohs(silent.port), request}}, 1024, [](const std::vector<std::uint8_t>&) { return false; },
        5000, stop);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_LT(took, 500ms);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].end, TcpReply::End::Stopped);
}

}  // namespace
