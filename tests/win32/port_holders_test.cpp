#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "app/win32/win32_platform.h"
#include "platform/win32/tcp_listeners_win32.h"
#include "tests/win32/win32_test_support.h"

using namespace win32test;

namespace {
constexpr std::uint16_t Port = 3050;

// Windows names the process; Wine 8 binds and listens inside its server,
// which alone holds the socket, so its table gives process 0.
bool IsTheHolder(const TcpListener& l, DWORD holder) { return l.processId == holder || l.processId == 0; }

struct PortHolders : ::testing::Test {
    Win32TcpListeners table;
    void SetUp() override { ASSERT_TRUE(table.ListeningOn(Port).empty()) << "TCP 3050 is taken on this machine"; }
    // Set by the holder once all its sockets listen (IPv4, and IPv6 where
    // there is one); a table read before that may lack the second.
    static constexpr const wchar_t* ReadyEvent = L"ustawnik_test_port_holder_ready";
    unique_file ready{CreateEventW(nullptr, TRUE, FALSE, ReadyEvent)};

    std::wstring HolderArguments() const { return std::wstring(L"3050 30 ") + ReadyEvent; }
    std::vector<TcpListener> WaitForHolder(ChildProcess& holder) {
        const HANDLE waits[] = {ready.get(), holder.Handle()};
        EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 10000), WAIT_OBJECT_0)
            << "exit code " << holder.ExitCode();
        return table.ListeningOn(Port);
    }
};

TEST_F(PortHolders, TheTableListsTheProgramListeningOn3050) {
    ChildProcess holder(FixturePath(L"port_holder.exe"), HolderArguments());
    const auto sockets = WaitForHolder(holder);
    ASSERT_FALSE(sockets.empty());
    for (const auto& l : sockets) {
        EXPECT_TRUE(IsTheHolder(l, holder.Id())) << l.processId;
        if (l.processId == holder.Id()) {
            EXPECT_EQ(l.executable, "port_holder.exe");
        }
        EXPECT_TRUE(l.services.empty());
    }
    EXPECT_TRUE(table.ListeningOn(Port + 1).empty());

    // A reading begun on its thread gives the same, once, and says when it is in.
    const auto reading = table.StartReading(Port);
    EXPECT_TRUE(WaitUntil([&] { return reading->Ready(); }, 10s));
    EXPECT_EQ(reading->Take().size(), sockets.size());
    // One begun and never taken is waited for when it goes.
    table.StartReading(Port).reset();
}

TEST_F(PortHolders, TheDiagnosisNamesTheProgramWithItsPid) {
    ChildProcess holder(FixturePath(L"port_holder.exe"), HolderArguments());
    const auto sockets = WaitForHolder(holder);
    ASSERT_FALSE(sockets.empty());
    // Under Wine no process owns the socket, and the diagnosis says nothing of it.
    const bool named = sockets.front().processId == holder.Id();
    const std::string expected =
        "Port 3050 jest zajęty przez program port_holder.exe (PID " + std::to_string(holder.Id()) + ").";

    Win32Platform win32;
    TfrmMain form(win32.platform());
    form.edPath.Text.clear();  // no path messages: nothing but the findings
    form.RefreshStatus();
    const auto& lines = form.mKomunikaty.Lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), named ? 1 : 0) << ::testing::PrintToString(lines);
    if (!named) {
        for (const auto& line : lines) EXPECT_FALSE(line.starts_with("Port 3050")) << line;
    }
    EXPECT_EQ(form.lKom.Caption, "Problem z konfiguracją");
}

TEST_F(PortHolders, NothingListeningGivesAnEmptyTable) {
    EXPECT_TRUE(table.ListeningOn(Port).empty());
}
}  // namespace
