// Times one whole server switch on the real platform layer, and how much of
// it goes to the service manager (requests, status queries and the pauses of
// the wait loops). Every question is answered Yes, every box OK. Not a test:
// run it by hand in a prefix where InterBase runs as services and Firebird is
// installed, since it changes the services, the registry and the folders:
//   wine64 switch_bench.exe [server folder]
#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>

#include "app/uMain.h"
#include "platform/win32/text.h"
#include "app/win32/win32_platform.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <typename F>
auto Timed(Clock::duration& total, F&& call) {
    const auto start = Clock::now();
    struct Add {
        Clock::duration& total;
        Clock::time_point start;
        ~Add() { total += Clock::now() - start; }
    } add{total, start};
    return call();
}

class TimedServices final : public ServiceManager {
public:
    explicit TimedServices(ServiceManager& inner) : inner_(inner) {}
    Clock::duration spent{};
    std::optional<ServiceStatus> QueryStatus(const std::string& n) override {
        return Timed(spent, [&] { return inner_.QueryStatus(n); });
    }
    void OpenWithAllAccess() override { Timed(spent, [&] { inner_.OpenWithAllAccess(); }); }
    void Create(const ServiceDefinition& d) override { Timed(spent, [&] { inner_.Create(d); }); }
    bool Delete(const std::string& n) override { return Timed(spent, [&] { return inner_.Delete(n); }); }
    void Start(const std::string& n) override { Timed(spent, [&] { inner_.Start(n); }); }
    bool IsRegistered(const std::string& n) override { return Timed(spent, [&] { return inner_.IsRegistered(n); }); }
    bool RequestStop(const std::string& n) override { return Timed(spent, [&] { return inner_.RequestStop(n); }); }
    bool IsMarkedForDeletion(const std::string& n) override {
        return Timed(spent, [&] { return inner_.IsMarkedForDeletion(n); });
    }

private:
    ServiceManager& inner_;
};

class TimedPauses final : public SystemInfo {
public:
    explicit TimedPauses(SystemInfo& inner) : inner_(inner) {}
    Clock::duration paused{};
    Wow64Answer IsWow64Process() override { return inner_.IsWow64Process(); }
    OsVersion Version() override { return inner_.Version(); }
    std::uint32_t ProcessorCount() override { return inner_.ProcessorCount(); }
    std::string TempPath() override { return inner_.TempPath(); }
    std::string SystemDirectory() override { return inner_.SystemDirectory(); }
    std::vector<std::string> LocalHostAddresses() override { return inner_.LocalHostAddresses(); }
    void Pause(unsigned ms) override { Timed(paused, [&] { inner_.Pause(ms); }); }
    std::uint64_t MonotonicMilliseconds() override { return inner_.MonotonicMilliseconds(); }

private:
    SystemInfo& inner_;
};

class YesToEverything final : public MessageBoxes {
public:
    int Show(const std::string& text, const std::string&, unsigned flags) override {
        std::printf("box: %s\n", text.substr(0, 60).c_str());
        return (flags & mb::YesNo) ? mb::IdYes : mb::IdOk;
    }
};
}  // namespace

int wmain(int argc, wchar_t** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Win32Platform win32;
    Platform& real = win32.platform();
    TimedServices services(real.services);
    TimedPauses system(real.system);
    YesToEverything boxes;
    Platform platform = Platform::Of(services, system, boxes, real);
    TfrmMain form(platform);
    form.edPath.Text = argc > 1 ? Narrow(argv[1]) : form.SerwerInfo()->GetServerDirectory(skFirebird);
    form.cbSerwer.ItemIndex = 1;
    const auto start = Clock::now();
    const bool result = form.SwitchServer(true);
    const auto total = Clock::now() - start;
    std::printf("SwitchServer: %s in %.1f ms; service manager calls %.1f ms, of which paused %.1f ms\n",
                result ? "true" : "false", Ms(total), Ms(services.spent) + Ms(system.paused), Ms(system.paused));
    CoUninitialize();
    return 0;
}
