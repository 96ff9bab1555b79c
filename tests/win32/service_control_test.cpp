// Service control through the real service manager, with the stand-ins run as
// services: create, start (the guardian starts its server), stop, remove; a
// service that never finishes starting; a server application closed through
// its window; the server directory written to the registry; a slow stop with
// no hint, a service kept from deletion by another program; one folder
// written in several ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/win32/win32_platform.h"
#include "server/service_wait.h"
#include "server/uInfo.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

const std::string Guardian = "FirebirdGuardianDefaultInstance";
const std::string Server = "FirebirdServerDefaultInstance";

struct ServiceConfig {
    DWORD type = 0, startType = 0;
    std::wstring displayName, commandLine;
};

std::optional<ServiceConfig> ReadConfig(const std::string& name) {
    unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    unique_schandle service(OpenServiceW(manager.get(), std::wstring(name.begin(), name.end()).c_str(),
                                         SERVICE_QUERY_CONFIG));
    if (!service) return std::nullopt;
    DWORD needed = 0;
    QueryServiceConfigW(service.get(), nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!QueryServiceConfigW(service.get(), config, needed, &needed)) return std::nullopt;
    return ServiceConfig{config->dwServiceType, config->dwStartType, config->lpDisplayName,
                         config->lpBinaryPathName};
}

// Both services gone at the end of a test, whatever happened in it.
struct ServicesRemoved {
    ~ServicesRemoved() {
        for (const wchar_t* name : {L"FirebirdGuardianDefaultInstance", L"FirebirdServerDefaultInstance"})
            ScopedService::Remove(name);
    }
};

struct ServiceControlTest : ::testing::Test {
    ServicesRemoved removed;
    Win32Platform windows;
    Platform& platform = windows.platform();
    TSerwerInfo info{platform};

    std::string Fixture(const wchar_t* file) { return Utf8(FixturePath(file)); }
};

TEST_F(ServiceControlTest, CreateStartStopRemoveAsTheSwitchDoes) {
    const std::string guardianLine = "\"" + Fixture(L"FBGuard.EXE") + "\" -s -t 60";
    const std::string serverLine = "\"" + Fixture(L"FBServer.EXE") + "\" -s -g -t 60";
    ASSERT_TRUE(info.InstallService("", Guardian, Guardian, guardianLine, 2));
    ASSERT_TRUE(info.InstallService("", Server, Server, serverLine, 3));
    EXPECT_FALSE(info.InstallService("", Server, Server, serverLine, 3));  // the name is taken

    for (const auto& [name, line, startType] :
         {std::tuple{Guardian, guardianLine, 2u}, std::tuple{Server, serverLine, 3u}}) {
        SCOPED_TRACE(name);
        const auto config = ReadConfig(name);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->type, 272u);
        EXPECT_EQ(config->startType, startType);
        EXPECT_EQ(Utf8(config->displayName), name);
        EXPECT_EQ(Utf8(config->commandLine), line);
    }

    ASSERT_TRUE(info.StartServiceAndWait("", Guardian));
    // The guardian starts the server, and the server counts as Firebird running.
    EXPECT_TRUE(WaitUntil([&] { return info.IsFirebirdRunning(); }, 20s));
    EXPECT_FALSE(info.StartServiceAndWait("", Guardian));  // already running

    EXPECT_TRUE(info.StopServiceAndWait("", Guardian));
    EXPECT_TRUE(WaitUntil([&] { return !info.IsFirebirdRunning(); }, 20s));
    EXPECT_FALSE(info.StopServiceAndWait("", Guardian));  // not running

    EXPECT_TRUE(info.RemoveService("", Guardian));
    EXPECT_TRUE(info.RemoveService("", Server));
    EXPECT_TRUE(WaitUntil([&] { return !platform.services.QueryStatus(Guardian); }, 10s));
    EXPECT_FALSE(info.RemoveService("", Guardian));
    EXPECT_FALSE(info.StartServiceAndWait("", Guardian));
    EXPECT_FALSE(info.StopServiceAndWait("", Guardian));
}

TEST_F(ServiceControlTest, AServiceStuckStartingEndsTheWaitWithinItsBound) {
    ASSERT_TRUE(info.InstallService("", Guardian, Guardian, "\"" + Fixture(L"FBServer.EXE") + "\" -s -f -t 60", 3));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(info.StartServiceAndWait("", Guardian));
    const auto waited = std::chrono::steady_clock::now() - started;
    // Its wait hint is 3 s: the check point stood still that long.
    EXPECT_GE(waited, 2500ms);
    EXPECT_LT(waited, 10s);
    const auto status = platform.services.QueryStatus(Guardian);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->state, ServiceState::StartPending);
}

// STOP_PENDING for 10 s with a wait hint of 0 and a check point that does not
// move; asked a second time while stopping, the service refuses the request
// and is waited for all the same.
TEST_F(ServiceControlTest, AStopWithNoHintAndAStillCheckPointIsWaitedForToTheEnd) {
    ASSERT_TRUE(info.InstallService("", Server, Server, "\"" + Fixture(L"FBServer.EXE") + "\" -s -d 10 -n -t 60", 3));
    ASSERT_TRUE(info.StartServiceAndWait("", Server));
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform.services.RequestStop(Server));
    std::this_thread::sleep_for(1500ms);
    const auto stopping = platform.services.QueryStatus(Server);
    ASSERT_TRUE(stopping.has_value());
    EXPECT_EQ(stopping->state, ServiceState::StopPending);
    EXPECT_EQ(stopping->waitHint, 0u);
    EXPECT_EQ(stopping->checkPoint, 0u);
    EXPECT_TRUE(info.StopServiceAndWait("", Server));
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(waited, 9500ms);
    EXPECT_LT(waited, 20s);
    EXPECT_EQ(platform.services.QueryStatus(Server)->state, ServiceState::Stopped);
}

// As an open Services console does: the removed service keeps its name, and
// creating one of that name is refused as such, until the program lets go.
TEST_F(ServiceControlTest, AServiceHeldOpenByAnotherProgramKeepsItsNameUntilLetGo) {
    const std::string line = "\"" + Fixture(L"FBServer.EXE") + "\" -s -g -t 60";
    ASSERT_TRUE(info.InstallService("", Server, Server, line, 3));
    ChildProcess holder(FixturePath(L"FBGuard.EXE"), L"-a -o FirebirdServerDefaultInstance -t 60");
    ASSERT_TRUE(WaitUntil([&] { return platform.windows.Exists("fb_Guard", "Firebird Guardian"); }, 20s));

    EXPECT_FALSE(platform.services.IsMarkedForDeletion(Server));
    ASSERT_TRUE(info.RemoveService("", Server));
    EXPECT_TRUE(platform.services.IsRegistered(Server));
    EXPECT_TRUE(platform.services.IsMarkedForDeletion(Server));
    EXPECT_FALSE(WaitForServiceRemoval(platform.services, platform.system, platform.pump, Server, 1000));
    try {
        info.InstallServiceOrRaise(Server, Server, line, 3);
        ADD_FAILURE() << "the name is still taken";
    } catch (const ServiceMarkedForDeletion& e) {
        std::printf("creation refused: %s (error %u)\n", e.what(), e.code());
        EXPECT_GT(std::string(e.what()).size(), 0u);
    }

    platform.windows.PostClose("fb_Guard", "Firebird Guardian");
    ASSERT_TRUE(holder.WaitForExit(10s));
    const auto released = std::chrono::steady_clock::now();
    EXPECT_TRUE(info.WaitForServiceRemoved(Server));
    std::printf("name free %.0f ms after the holder ended\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - released).count());
    EXPECT_NO_THROW(info.InstallServiceOrRaise(Server, Server, line, 3));
    EXPECT_FALSE(platform.services.IsMarkedForDeletion(Server));
    EXPECT_FALSE(platform.services.IsRegistered("NoSuchServiceAtAll"));
    EXPECT_FALSE(platform.services.IsMarkedForDeletion("NoSuchServiceAtAll"));
}

// One folder written in every way an administrator or an installer might,
// and a sibling whose name begins the same.
TEST_F(ServiceControlTest, OneFolderHowEverItIsWritten) {
    TempFolder scratch;
    const std::wstring parent = scratch.Path() + L"\\Serwery Żółw";
    const std::wstring folder = parent + L"\\Firebird_2_5";
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((folder + L"2").c_str(), nullptr));
    const std::string canonical = platform.files.FullLongPath(Utf8(folder));
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(folder.c_str(), shortName, MAX_PATH), 0u);
    std::wstring slashed = folder;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    std::wstring upper = folder;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    struct Case {
        const char* name;
        std::wstring spelling;
        bool same;
    } cases[] = {
        {"as created", folder, true},
        {"8.3 short names", shortName, true},
        {"slashes", slashed, true},
        {"trailing blank", folder + L" ", true},
        {"trailing backslash", folder + L"\\", true},
        {"capitals, Polish ones too", upper, true},
        {"through its parent", folder + L"\\..\\Firebird_2_5", true},
        {"a sibling", folder + L"2", false},
    };
    std::printf("canonical: %s\nshort: %s\n", canonical.c_str(), Utf8(shortName).c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform.files.FullLongPath(Utf8(c.spelling)) == canonical, c.same)
            << Utf8(c.spelling) << " -> " << platform.files.FullLongPath(Utf8(c.spelling));
    }
}

TEST_F(ServiceControlTest, ServerApplicationStartedAndClosedThroughItsWindow) {
    ScopedRegistryValue instance(L"Software\\Firebird Project\\Firebird Server\\Instances", L"DefaultInstance");
    TempFolder root;
    CreateDirectoryW((root.Path() + L"\\bin").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(FixturePath(L"FBServer.EXE").c_str(), (root.Path() + L"\\bin\\fbserver.exe").c_str(), FALSE));
    instance.SetString(root.Path());

    ASSERT_TRUE(info.StartServerApplication(skFirebird, ""));
    ASSERT_TRUE(WaitUntil([&] { return platform.windows.Exists("fb_Server", "FireBird Server"); }, 20s));
    info.CloseServerApplication(skInterBase);  // not Firebird's window
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(platform.windows.Exists("fb_Server", "FireBird Server"));
    info.CloseServerApplication(skBoth);
    EXPECT_TRUE(WaitUntil([&] { return !platform.windows.Exists("fb_Server", "FireBird Server"); }, 20s));
    // The program ends after its window; its file is free to be removed.
    EXPECT_TRUE(WaitUntil([&] { return DeleteFileW((root.Path() + L"\\bin\\fbserver.exe").c_str()) != 0; }, 20s));
}

TEST_F(ServiceControlTest, ServerDirectoryWrittenAndKeyCreated) {
    const std::wstring key = L"Software\\Borland\\InterBase\\CurrentVersion";
    ScopedRegistryValue root(key, L"RootDirectory");
    ScopedRegistryValue server(key, L"ServerDirectory");
    root.Remove();
    server.Remove();
    info.SetServerDirectory(skInterBase, "C:\\IB");
    EXPECT_EQ(info.GetServerDirectory(skInterBase), "C:\\IB");
    EXPECT_EQ(platform.registry.ReadString(RootKey::LocalMachine, Utf8(key), "ServerDirectory"), "C:\\IB\\Bin\\");
    EXPECT_TRUE(platform.registry.KeyExists(RootKey::LocalMachine, Utf8(key)));
    EXPECT_FALSE(platform.registry.KeyExists(RootKey::LocalMachine, "Software\\NoSuchVendor\\NoSuchKey"));
}

TEST_F(ServiceControlTest, FolderMovedAsideUnlessTheNameIsAFile) {
    TempFolder scratch;
    const std::wstring folder = scratch.Path() + L"\\IB";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(platform.files.RenameDirectory(Utf8(folder), Utf8(folder + L"_")));
    EXPECT_TRUE(platform.files.DirectoryExists(Utf8(folder + L"_")));
    CreateDirectoryW(folder.c_str(), nullptr);
    scratch.Create(L"IB_1");
    EXPECT_FALSE(platform.files.RenameDirectory(Utf8(folder), Utf8(folder + L"_1")));
    EXPECT_TRUE(platform.files.DirectoryExists(Utf8(folder)));
}
}  // namespace
