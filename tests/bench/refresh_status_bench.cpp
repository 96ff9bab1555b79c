// Times one diagnosis pass on the real platform layer, and each kind of query
// it makes, so the slowest one can be named. Not a test: run it by hand
//   wine64 refresh_status_bench.exe [passes] [server folder]
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "firewall/u_WindowsFirewall.h"
#include "platform/win32/text.h"
#include "app/win32/win32_platform.h"

namespace {
struct Timing {
    double median, min, max;
};

Timing Measure(int passes, const std::function<void()>& once) {
    std::vector<double> ms;
    for (int i = 0; i < passes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        try {
            once();
        } catch (const std::exception&) {
            // Under Wine the firewall's port list is not implemented: the pass
            // ends there, as it would on such a system.
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void Report(const char* what, const Timing& t) {
    std::printf("%-34s median %8.3f ms  min %8.3f  max %8.3f\n", what, t.median, t.min, t.max);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int passes = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
    Win32Platform win32;
    Platform& platform = win32.platform();
    TfrmMain form(platform);
    TSerwerInfo& info = *form.SerwerInfo();
    form.edPath.Text = argc > 2 ? Narrow(argv[2]) : info.GetServerDirectory(skFirebird);

    std::printf("%d passes, server folder \"%s\"\n", passes, form.edPath.Text.c_str());
    Report("RefreshStatus (whole pass)", Measure(passes, [&] { form.RefreshStatus(); }));
    PortListenerWatch watch(platform.listeners, static_cast<std::uint16_t>(FirebirdPort));
    DiagnosisReader reader(platform, info, watch);
    Report("DiagnosisReader::Read (one pass)", Measure(passes, [&] {
        const ServerReader::OnePass pass(info);
        reader.Read(form.edPath.Text, form.cbSerwer.ItemIndex);
    }));
    const DiagnosisFacts facts = reader.Read(form.edPath.Text, form.cbSerwer.ItemIndex);
    Report("Decide", Measure(passes, [&] { Decide(facts); }));
    Report("InterBase's folder (registry)", Measure(passes, [&] { info.GetServerDirectory(skInterBase); }));
    Report("InterBaseRunningAs", Measure(passes, [&] { info.InterBaseRunningAs(); }));
    Report("gds32.dll outside the system folder", Measure(passes, [&] { info.ClientLibraryOutsideSystemFolder(); }));
    Report("SystemDirectory", Measure(passes, [&] { platform.system.SystemDirectory(); }));
    Report("Listeners for the pass", Measure(passes, [&] { watch.ForPass(2); }));
    Report("CheckClientLibrary (load gds32)", Measure(passes, [&] { info.CheckClientLibrary(); }));
    Report("GetFileVersionString gds32.dll", Measure(passes, [&] { info.GetFileVersionString("gds32.dll", true); }));
    Report("IsFirebirdRunning", Measure(passes, [&] { info.IsFirebirdRunning(); }));
    Report("GetServerDirectory (registry)", Measure(passes, [&] { info.GetServerDirectory(skFirebird); }));
    Report("DirectoryExists", Measure(passes, [&] { platform.files.DirectoryExists(form.edPath.Text); }));
    Report("IsFirewallEnabled", Measure(passes, [&] { IsFirewallEnabled(platform.firewall); }));
    FirewallPort port(platform.firewall, platform.system);
    Report("IsFirebirdPortOpen", Measure(passes, [&] { port.IsOpen(); }));
    Report("ListeningOn 3050 (owners)", Measure(passes, [&] { platform.listeners.ListeningOn(3050); }));
    CoUninitialize();
    return 0;
}
