#include <gtest/gtest.h>

#include <functional>

#include "platform/errors.h"
#include "server/uInfo.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Calls = std::vector<std::string>;

struct ServiceControl : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TSerwerInfo info{platform};

    Calls CallsStartingWith(const std::string& prefix) const {
        Calls out;
        for (const auto& c : windows.calls)
            if (c.starts_with(prefix)) out.push_back(c);
        return out;
    }
};

ServiceStatus Pending(std::uint32_t checkPoint, std::uint32_t hint, ServiceState s = ServiceState::StartPending) {
    return {s, checkPoint, hint};
}

TEST_F(ServiceControl, StartWaitsForRunningWithinItsBounds) {
    const ServiceStatus running{ServiceState::Running, 0, 0};
    const ServiceStatus stopped{ServiceState::Stopped, 0, 0};
    struct Case {
        const char* name;
        std::vector<ServiceStatus> script;
        bool result;
        unsigned minPaused, maxPaused;
    } cases[] = {
        {"rising check points, then running", {Pending(1, 3000), Pending(2, 3000), Pending(3, 3000), running}, true, 900, 900},
        {"running at once", {running}, true, 0, 0},
        // Hint 0 still pauses, a tenth clamped to 100 ms, and gives up after one second.
        {"frozen check point, no hint", {Pending(0, 0)}, false, 1000, 1000},
        {"frozen check point, 5 s hint", {Pending(4, 5000)}, false, 5000, 5500},
        {"stops again at once after its start", {Pending(0, 0), stopped}, false, 1000, 1200},
        {"check point falls", {Pending(5, 2000), Pending(2, 2000)}, false, 200, 200},
        // Always some progress, never there: the total bound ends it.
        {"slow forever",
         [] {
             std::vector<ServiceStatus> s;
             for (std::uint32_t i = 1; i < 2000; ++i) s.push_back(Pending(i, 20000));
             return s;
         }(),
         false, 60000, 61000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        TSerwerInfo i(p);
        AddService(w, FirebirdGuardian, "\"C:\\FB\\bin\\fbguard.exe\" -s", 2, ServiceState::Stopped);
        w.startScripts[FirebirdGuardian] = c.script;
        EXPECT_EQ(i.StartServiceAndWait("", FirebirdGuardian), c.result);
        EXPECT_GE(w.pausedMilliseconds, c.minPaused);
        EXPECT_LE(w.pausedMilliseconds, c.maxPaused);
    }
}

TEST_F(ServiceControl, PausesFollowTheWaitHintWithinLimits) {
    AddService(windows, FirebirdGuardian, "x", 2, ServiceState::Stopped);
    windows.startScripts[FirebirdGuardian] = {Pending(1, 0), Pending(2, 4000), Pending(3, 60000),
                                              {ServiceState::Running, 0, 0}};
    EXPECT_TRUE(info.StartServiceAndWait("", FirebirdGuardian));
    EXPECT_EQ(CallsStartingWith("Pause"), (Calls{"Pause 100", "Pause 400", "Pause 1000"}));
}

TEST_F(ServiceControl, StartOfARunningOrMissingServiceIsFalseWithoutWaiting) {
    AddService(windows, FirebirdGuardian, "x", 2, ServiceState::Running);
    EXPECT_FALSE(info.StartServiceAndWait("", FirebirdGuardian));
    EXPECT_FALSE(info.StartServiceAndWait("", "NoSuchService"));
    EXPECT_EQ(windows.pausedMilliseconds, 0u);
}

TEST_F(ServiceControl, StopWaitsForStoppedAndIsFalseWithoutAStatus) {
    AddService(windows, InterBaseServer, "x", 3, ServiceState::Running);
    windows.stopScripts[InterBaseServer] = {Pending(1, 2000, ServiceState::StopPending),
                                            {ServiceState::Stopped, 0, 0}};
    EXPECT_TRUE(info.StopServiceAndWait("", InterBaseServer));
    EXPECT_EQ(windows.services[InterBaseServer].state, ServiceState::Stopped);
    EXPECT_FALSE(info.StopServiceAndWait("", InterBaseServer));  // not running: the request fails
    EXPECT_FALSE(info.StopServiceAndWait("", "NoSuchService"));

    AddService(windows, InterBaseGuardian, "x", 2, ServiceState::Running);
    windows.stopScripts[InterBaseGuardian] = {Pending(3, 0, ServiceState::StopPending)};
    EXPECT_FALSE(info.StopServiceAndWait("", InterBaseGuardian));
}

// Servers report STOP_PENDING with no hint and a still check point while they
// close their connections: a stop is waited for until it happens or the
// total bound passes.
TEST_F(ServiceControl, StopWaitsWhateverTheHintUntilStoppedOrTheTotalBound) {
    const ServiceStatus stopped{ServiceState::Stopped, 0, 0};
    struct Case {
        const char* name;
        std::function<void(SimulatedWindows&)> prepare;
        bool result;
        unsigned minPaused, maxPaused;
    } cases[] = {
        {"10 s with hint 0 and a still check point",
         [](SimulatedWindows& w) { w.stopDelays[InterBaseServer] = 10000; }, true, 10000, 10100},
        {"a check point that falls on the way",
         [&](SimulatedWindows& w) {
             w.stopScripts[InterBaseServer] = {Pending(5, 2000, ServiceState::StopPending),
                                               Pending(1, 2000, ServiceState::StopPending), stopped};
         },
         true, 400, 400},
        {"never stops", [](SimulatedWindows& w) { w.stopScripts[InterBaseServer] = {Pending(0, 0, ServiceState::StopPending)}; },
         false, 60000, 61000},
        {"stopping already: the request is refused, the stop still waited for",
         [](SimulatedWindows& w) {
             w.stopDelays[InterBaseServer] = 5000;
             w.RequestStop(InterBaseServer);
         },
         true, 5000, 5100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        TSerwerInfo i(p);
        AddService(w, InterBaseServer, "x", 3, ServiceState::Running);
        c.prepare(w);
        EXPECT_EQ(i.StopServiceAndWait("", InterBaseServer), c.result);
        EXPECT_GE(w.pausedMilliseconds, c.minPaused);
        EXPECT_LE(w.pausedMilliseconds, c.maxPaused);
        EXPECT_GE(w.processedMessages, static_cast<int>(w.pausedMilliseconds / 1000));
    }
}

TEST_F(ServiceControl, ARemovedServiceIsWaitedForUntilItsNameIsFree) {
    AddService(windows, FirebirdGuardian, "x", 2, ServiceState::Stopped);
    ASSERT_TRUE(info.RemoveService("", FirebirdGuardian));
    EXPECT_TRUE(info.WaitForServiceRemoved(FirebirdGuardian));
    EXPECT_EQ(windows.pausedMilliseconds, 0u);

    // Held open by another program: the name stays taken past the bound.
    AddService(windows, FirebirdServer, "x", 3, ServiceState::Stopped);
    windows.servicesHeldOpen.insert(FirebirdServer);
    ASSERT_TRUE(info.RemoveService("", FirebirdServer));
    EXPECT_FALSE(info.WaitForServiceRemoved(FirebirdServer));
    EXPECT_GE(windows.pausedMilliseconds, 10000u);
    EXPECT_LE(windows.pausedMilliseconds, 10100u);
    EXPECT_THROW(info.InstallServiceOrRaise(FirebirdServer, FirebirdServer, "x", 3), ServiceMarkedForDeletion);
    EXPECT_FALSE(info.InstallService("", FirebirdServer, FirebirdServer, "x", 3));
}

TEST_F(ServiceControl, InstallAndRemove) {
    EXPECT_TRUE(info.InstallService("", FirebirdServer, FirebirdServer, "\"C:\\FB\\Bin\\FBServer.EXE\" -s -g", 3));
    const auto& config = windows.serviceConfigs.at(FirebirdServer);
    EXPECT_EQ(config.displayName, FirebirdServer);
    EXPECT_EQ(config.commandLine, "\"C:\\FB\\Bin\\FBServer.EXE\" -s -g");
    EXPECT_EQ(config.startType, 3u);
    EXPECT_EQ(config.type, 272u);
    EXPECT_FALSE(info.InstallService("", FirebirdServer, FirebirdServer, "y", 3));  // the name exists
    EXPECT_TRUE(info.RemoveService("", FirebirdServer));
    EXPECT_FALSE(windows.services.count(FirebirdServer));
    EXPECT_FALSE(info.RemoveService("", FirebirdServer));
    windows.serviceManagerReachable = false;
    EXPECT_FALSE(info.InstallService("", FirebirdServer, FirebirdServer, "y", 3));
}

TEST_F(ServiceControl, ARunningServiceRemovedGoesWhenItStops) {
    AddService(windows, InterBaseServer, "x", 3, ServiceState::Running);
    EXPECT_TRUE(info.RemoveService("", InterBaseServer));
    EXPECT_TRUE(windows.services.count(InterBaseServer));
    EXPECT_FALSE(info.InstallService("", InterBaseServer, InterBaseServer, "x", 3));
    info.StopServiceAndWait("", InterBaseServer);
    EXPECT_FALSE(windows.services.count(InterBaseServer));
}

TEST_F(ServiceControl, ServerApplicationCommandLines) {
    struct Case {
        TServerKind kind;
        std::string directory, commandLine;
    } cases[] = {
        {skFirebird, "D:\\FB", "\"D:\\FB\\bin\\fbserver.exe\" -a"},
        {skFirebird, "D:\\FB\\", "\"D:\\FB\\bin\\fbserver.exe\" -a"},
        {skFirebird, "", "\"" + FirebirdDir + "\\bin\\fbserver.exe\" -a"},
        {skInterBase, "D:\\IB", "\"D:\\IB\\bin\\ibserver.exe\" -a"},
        {skBoth, "D:\\IB\\", "\"D:\\IB\\bin\\ibserver.exe\" -a"},
        {skInterBase, "", "\"" + InterBaseDir + "\\bin\\ibserver.exe\" -a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        SimulatedWindows w;
        Platform p = w.platform();
        TSerwerInfo i(p);
        InstallFirebird(w);
        RunInterBaseServices(w);
        EXPECT_TRUE(i.StartServerApplication(c.kind, c.directory));
        EXPECT_EQ(w.startedProcesses, std::vector<std::string>{c.commandLine});
    }
}

TEST_F(ServiceControl, ServerApplicationNeedsItsRegistryKey) {
    EXPECT_FALSE(info.StartServerApplication(skFirebird, "D:\\FB"));
    EXPECT_FALSE(info.StartServerApplication(skInterBase, "D:\\IB"));
    EXPECT_TRUE(windows.startedProcesses.empty());
    InstallFirebird(windows);
    windows.processCreationRefused = true;
    EXPECT_FALSE(info.StartServerApplication(skFirebird, "D:\\FB"));
}

TEST_F(ServiceControl, CloseServerApplicationPostsToTheKindsWindows) {
    struct Case {
        TServerKind kind;
        Calls posted;
    } cases[] = {
        {skBoth, {"PostClose fb_Server FireBird Server", "PostClose IB_Server InterBase Server"}},
        {skFirebird, {"PostClose fb_Server FireBird Server"}},
        {skInterBase, {"PostClose IB_Server InterBase Server"}},
    };
    for (const auto& c : cases) {
        windows.calls.clear();
        info.CloseServerApplication(c.kind);
        EXPECT_EQ(CallsStartingWith("PostClose"), c.posted);
    }
}

TEST_F(ServiceControl, ServerDirectoryWritesOnlyWhatDiffers) {
    struct Case {
        const char* name;
        TServerKind kind;
        std::string directory;
        Calls writes;
    } cases[] = {
        {"Firebird, new folder", skFirebird, "D:\\FB", {"WriteString " + FirebirdKey + " DefaultInstance D:\\FB"}},
        {"Firebird, same folder", skFirebird, FirebirdDir, {}},
        {"InterBase, both values", skInterBase, "D:\\IB",
         {"WriteString " + InterBaseKey + " RootDirectory D:\\IB",
          "WriteString " + InterBaseKey + " ServerDirectory D:\\IB\\Bin\\"}},
        {"InterBase, empty folder", skInterBase, "",
         {"WriteString " + InterBaseKey + " RootDirectory ", "WriteString " + InterBaseKey + " ServerDirectory Bin\\"}},
        {"both: the root only", skBoth, "D:\\IB\\", {"WriteString " + InterBaseKey + " RootDirectory D:\\IB\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        TSerwerInfo i(p);
        InstallFirebird(w);
        RunInterBaseServices(w);
        i.SetServerDirectory(c.kind, c.directory);
        Calls writes;
        for (const auto& call : w.calls)
            if (call.starts_with("WriteString")) writes.push_back(call);
        EXPECT_EQ(writes, c.writes);
    }
}

TEST_F(ServiceControl, ServerDirectoryCreatesAMissingKeyAndRaisesARefusedWrite) {
    info.SetServerDirectory(skFirebird, "D:\\FB");
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "D:\\FB");
    windows.refusedRegistryWrites["software\\borland\\interbase\\currentversion"] = "Odmowa dostępu.";
    EXPECT_THROW(info.SetServerDirectory(skInterBase, "D:\\IB"), PlatformError);
}
}  // namespace
