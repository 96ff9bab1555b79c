// The network scan's sockets and event through the real Winsock, on loopback
// only: a responder of our own, a listener and a closed port.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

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

}  // namespace
