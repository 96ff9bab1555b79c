#include "server/uInfo.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/support/workstation.h"

using workstation::FirebirdKey;
using workstation::InterBaseKey;

namespace {
const std::string FirebirdWow64Key = "Software\\Wow6432Node\\Firebird Project\\Firebird Server\\Instances";

struct ServerInfoTest : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TSerwerInfo info{platform};
};

TEST_F(ServerInfoTest, FirebirdKeyFollowsWow64AndInterBaseKeyNeverChanges) {
    windows.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", "C:\\FB32\\");
    windows.SetRegistryString(RootKey::LocalMachine, FirebirdWow64Key, "DefaultInstance", "C:\\FB64");
    windows.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "RootDirectory", "C:\\IB");

    struct Case {
        Wow64Answer wow64;
        std::string firebird;
    } cases[] = {
        {Wow64Answer::No, "C:\\FB32\\"},
        {Wow64Answer::NotSupported, "C:\\FB32\\"},
        {Wow64Answer::Yes, "C:\\FB64"},
    };
    for (const auto& c : cases) {
        windows.wow64 = c.wow64;
        EXPECT_EQ(info.GetServerDirectory(skFirebird), c.firebird);
        EXPECT_EQ(info.GetServerDirectory(skInterBase), "C:\\IB");
        EXPECT_EQ(info.GetServerDirectory(skBoth), "C:\\IB");
    }
}

TEST_F(ServerInfoTest, ValueNamesByKind) {
    EXPECT_EQ(info.GetServerDirectoryValueName(skFirebird), "DefaultInstance");
    EXPECT_EQ(info.GetServerDirectoryValueName(skInterBase), "RootDirectory");
    EXPECT_EQ(info.GetServerDirectoryValueName(skBoth), "RootDirectory");
}

TEST_F(ServerInfoTest, MissingKeyOrValueGivesEmptyDirectory) {
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "");
    windows.CreateRegistryKey(RootKey::LocalMachine, FirebirdKey);
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "");
    windows.SetRegistryString(RootKey::LocalMachine, InterBaseKey, "ServerDirectory", "C:\\IB\\bin");
    EXPECT_EQ(info.GetServerDirectory(skInterBase), "");
}

TEST_F(ServerInfoTest, NonStringDirectoryValueRaises) {
    windows.SetRegistryDword(RootKey::LocalMachine, FirebirdKey, "DefaultInstance");
    EXPECT_THROW(info.GetServerDirectory(skFirebird), PlatformError);
}

TEST_F(ServerInfoTest, FailingWow64QueryRaisesBadProcessHandle) {
    windows.wow64 = Wow64Answer::CallFailed;
    try {
        info.GetServerRegistryKey(skFirebird);
        FAIL() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Bad process handle");
    }
    // The InterBase key never asks.
    EXPECT_EQ(info.GetServerRegistryKey(skInterBase), InterBaseKey);
}

TEST_F(ServerInfoTest, RunningVerdictFromServiceStateThenWindow) {
    struct Case {
        const char* name;
        std::uint32_t platformId;
        std::optional<ServiceState> service;
        bool window;
        bool running;
    } cases[] = {
        {"service running", 2, ServiceState::Running, false, true},
        {"service stopped, no window", 2, ServiceState::Stopped, false, false},
        {"service stopped, window", 2, ServiceState::Stopped, true, true},
        {"start pending, no window", 2, ServiceState::StartPending, false, false},
        {"stop pending, window", 2, ServiceState::StopPending, true, true},
        {"no service, window", 2, std::nullopt, true, true},
        {"no service, no window", 2, std::nullopt, false, false},
        {"not NT: service ignored", 1, ServiceState::Running, false, false},
        {"not NT: window", 1, std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool firebird : {true, false}) {
            SimulatedWindows w;
            Platform p = w.platform();
            TSerwerInfo i{p};
            w.osVersion.platformId = c.platformId;
            const std::string service = firebird ? "FirebirdServerDefaultInstance" : "InterBaseServer";
            if (c.service) w.services[service] = ServiceStatus{*c.service, 0, 0};
            if (c.window)
                w.topLevelWindows.insert(firebird ? std::pair{"fb_Server", "FireBird Server"}
                                                  : std::pair{"IB_Server", "InterBase Server"});
            EXPECT_EQ(firebird ? i.IsFirebirdRunning() : i.IsInterBaseRunning(), c.running);
        }
    }
}

TEST_F(ServerInfoTest, OneServersWindowDoesNotMakeTheOtherRun) {
    windows.topLevelWindows.insert({"fb_Server", "FireBird Server"});
    windows.services["InterBaseServer"] = ServiceStatus{ServiceState::Running, 0, 0};
    EXPECT_TRUE(info.IsFirebirdRunning());
    EXPECT_TRUE(info.IsInterBaseRunning());
    windows.topLevelWindows = {{"fb_Server", "Firebird Server"}};  // title differs
    windows.services.clear();
    EXPECT_FALSE(info.IsFirebirdRunning());
    EXPECT_FALSE(info.IsInterBaseRunning());
}

TEST_F(ServerInfoTest, VersionComesFromFirstTranslationOnly) {
    windows.SetVersionResource(
        "C:\\FB\\bin\\FBServer.EXE",
        {{{0x0409, 0x04B0}, {0x0415, 0x04E2}},
         {{"\\StringFileInfo\\040904b0\\ProductVersion", "2.5.1.26351"},
          {"\\StringFileInfo\\040904b0\\FileVersion", "2.5.1.1"},
          {"\\StringFileInfo\\041504e2\\ProductVersion", "ignored"}}});
    EXPECT_EQ(info.GetFileVersionString("C:\\FB\\bin\\FBServer.EXE", true), "2.5.1.26351");
    EXPECT_EQ(info.GetFileVersionString("C:\\FB\\bin\\FBServer.EXE", false), "2.5.1.1");

    // The first translation lacks the string: the second one is not consulted.
    windows.SetVersionResource("C:\\x.dll", {{{0x0409, 0x04B0}, {0x0415, 0x04E2}},
                                             {{"\\StringFileInfo\\041504e2\\ProductVersion", "1.0"}}});
    EXPECT_EQ(info.GetFileVersionString("C:\\x.dll", true), "");
}

TEST_F(ServerInfoTest, VersionIsEmptyWithoutResourceOrTranslation) {
    EXPECT_EQ(info.GetFileVersionString("C:\\none.exe", true), "");
    windows.SetVersionResource("C:\\notrans.exe",
                               {{}, {{"\\StringFileInfo\\040904b0\\ProductVersion", "1.0"}}});
    EXPECT_EQ(info.GetFileVersionString("C:\\notrans.exe", true), "");
}

TEST_F(ServerInfoTest, SubBlockUsesFourHexDigitsEach) {
    windows.SetVersionResource("a.exe", {{{0x0005, 0x0000}},
                                         {{"\\StringFileInfo\\00050000\\ProductVersion", "5.0"}}});
    EXPECT_EQ(info.GetFileVersionString("a.exe", true), "5.0");
}

TEST_F(ServerInfoTest, ClientLibraryTexts) {
    EXPECT_EQ(info.CheckClientLibrary(), "Nie można wczytać biblioteki gds32.dll");
    windows.libraryOutcomes["gds32.dll"] = LibraryLoadOutcome::Raised;
    EXPECT_EQ(info.CheckClientLibrary(), "Brak biblioteki gds32.dll");
    windows.libraryOutcomes["gds32.dll"] = LibraryLoadOutcome::Loaded;
    EXPECT_EQ(info.CheckClientLibrary(), "");
}

TEST_F(ServerInfoTest, MachineFacts) {
    windows.processors = 1;
    EXPECT_FALSE(info.IsMultiProcessor());
    windows.processors = 2;
    EXPECT_TRUE(info.IsMultiProcessor());
    windows.osVersion = {1, 4, 10};
    EXPECT_EQ(info.GetPlatformId(), 1u);
}

TEST_F(ServerInfoTest, NothingIsCachedBetweenCalls) {
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "");
    windows.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", "D:\\Firebird");
    EXPECT_EQ(info.GetServerDirectory(skFirebird), "D:\\Firebird");
}
}  // namespace
