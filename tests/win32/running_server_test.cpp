// The running checks against real processes: a stand-in server with its
// window, and a stand-in run by the service manager.
#include <gtest/gtest.h>

#include "app/win32/win32_platform.h"
#include "server/uInfo.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

const std::wstring FirebirdService = L"FirebirdServerDefaultInstance";
constexpr auto StartTimeout = 20s;
constexpr auto StopTimeout = 20s;

struct RunningServerTest : ::testing::Test {
    Win32Platform windows;
    Platform& platform = windows.platform();
    TSerwerInfo info{platform};

    void SetUp() override {
        // Each test starts from a machine where no server runs.
        ASSERT_FALSE(info.IsFirebirdRunning());
        ASSERT_FALSE(info.IsInterBaseRunning());
    }

    bool StateIs(const std::wstring& service, ServiceState state) {
        const auto status = platform.services.QueryStatus(Utf8(service));
        return status && status->state == state;
    }

    static std::wstring ServiceCommandLine(const std::wstring& options) {
        return L"\"" + FixturePath(L"FBServer.EXE") + L"\" " + options;
    }
};

TEST_F(RunningServerTest, AServerWindowCountsAsRunningUntilItCloses) {
    struct Case {
        const wchar_t* program;
        const wchar_t* windowClass;
        const wchar_t* title;
        bool firebird;
    } cases[] = {
        {L"FBServer.EXE", L"fb_Server", L"FireBird Server", true},
        {L"IBServer.EXE", L"IB_Server", L"InterBase Server", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.program));
        ChildProcess server(FixturePath(c.program), L"-a -t 60");
        HWND window = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (window = FindWindowW(c.windowClass, c.title)) != nullptr; },
                              StartTimeout))
            << "no server window; exit code " << server.ExitCode() << " (3: no X server)";
        // No service runs: the window alone decides.
        EXPECT_EQ(info.IsFirebirdRunning(), c.firebird);
        EXPECT_EQ(info.IsInterBaseRunning(), !c.firebird);

        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(server.WaitForExit(StopTimeout));
        EXPECT_EQ(server.ExitCode(), 0u);
        EXPECT_FALSE(info.IsFirebirdRunning());
        EXPECT_FALSE(info.IsInterBaseRunning());
    }
}

TEST_F(RunningServerTest, ARunningServiceCountsWithoutAnyWindow) {
    ScopedService service(FirebirdService, ServiceCommandLine(L"-s -g -t 60"));
    ASSERT_TRUE(StateIs(FirebirdService, ServiceState::Stopped));
    EXPECT_FALSE(info.IsFirebirdRunning());

    service.Start();
    ASSERT_TRUE(WaitUntil([&] { return StateIs(FirebirdService, ServiceState::Running); }, StartTimeout));
    EXPECT_FALSE(platform.windows.Exists("fb_Server", "FireBird Server"));
    EXPECT_TRUE(info.IsFirebirdRunning());
    EXPECT_FALSE(info.IsInterBaseRunning());

    service.Stop();
    ASSERT_TRUE(WaitUntil([&] { return StateIs(FirebirdService, ServiceState::Stopped); }, StopTimeout));
    EXPECT_FALSE(info.IsFirebirdRunning());
}

TEST_F(RunningServerTest, AStartingServiceCountsOnlyWithTheWindow) {
    // The stand-in stays in START_PENDING for a minute, its check point rising.
    ScopedService service(FirebirdService, ServiceCommandLine(L"-s -p 60 -t 90"));
    service.Start();
    std::optional<ServiceStatus> status;
    ASSERT_TRUE(WaitUntil(
        [&] {
            status = platform.services.QueryStatus(Utf8(FirebirdService));
            return status && status->state == ServiceState::StartPending && status->checkPoint >= 2;
        },
        StartTimeout));
    EXPECT_EQ(status->waitHint, 3000u);
    EXPECT_FALSE(info.IsFirebirdRunning());

    ChildProcess application(FixturePath(L"FBServer.EXE"), L"-a -t 60");
    ASSERT_TRUE(WaitUntil([&] { return platform.windows.Exists("fb_Server", "FireBird Server"); }, StartTimeout));
    EXPECT_TRUE(info.IsFirebirdRunning());
    EXPECT_TRUE(StateIs(FirebirdService, ServiceState::StartPending));
}

TEST_F(RunningServerTest, AMissingServiceHasNoStatus) {
    EXPECT_EQ(platform.services.QueryStatus("UstawnikNoSuchService"), std::nullopt);
    EXPECT_EQ(platform.services.QueryStatus("InterBaseServer"), std::nullopt);
    EXPECT_EQ(platform.services.QueryStatus(""), std::nullopt);
}

}  // namespace
