#include "app/status_report.h"

#include <exception>

#include "app/uMain.h"
#include "common/paths.h"
#include "firewall/u_WindowsFirewall.h"

namespace {
const char* const UdfLibraries[] = {"ilva_udf.dll", "welna_udf.dll", "ib_udf.dll", "zbior.dll"};

std::string RunningAs(Platform& platform, const std::string& service, const std::string& windowClass,
                      const std::string& title) {
    const auto status = platform.services.QueryStatus(service);
    if (status && status->state == ServiceState::Running) return "service";
    if (platform.windows.Exists(windowClass, title)) return "application";
    return "";
}

void CollectServer(TSerwerInfo& info, Platform& platform, TServerKind kind, ServerReport& out) {
    const bool firebird = kind == skFirebird;
    out.folder = info.GetServerDirectory(kind);
    const std::string bin = WithTrailingBackslash(out.folder) + "bin\\" + (firebird ? "F" : "I");
    std::string executable = bin + "BServer.EXE";
    if (firebird && platform.files.FileExists(bin + "b_inet_server.exe")) executable = bin + "b_inet_server.exe";
    out.installed = !out.folder.empty() && platform.files.FileExists(executable);
    out.version = out.installed ? info.GetFileVersionString(executable, true) : "";
    out.running = firebird ? info.IsFirebirdRunning() : info.IsInterBaseRunning();
    out.runningAs = !out.running ? ""
                    : firebird   ? RunningAs(platform, "FirebirdServerDefaultInstance", "fb_Server", "FireBird Server")
                                 : RunningAs(platform, "InterBaseServer", "IB_Server", "InterBase Server");
}

void CollectFirewall(TfrmMain& form, Platform& platform, StatusReport& report) {
    if (!form.IsWinXPOrLater()) {
        report.firewall.state = "unavailable";
        return;
    }
    try {
        report.firewall.state = IsFirewallEnabled(platform.firewall) ? "on" : "off";
        report.firewall.port3050Open = form.IsFirebirdPortOpen();
    } catch (const std::exception& e) {
        report.firewall.error = e.what();
    }
}

// Each part is asked on its own: one that fails leaves its reason in the
// report and the others still answer.
template <typename Part>
void Guarded(StatusReport& report, Part&& part) {
    try {
        part();
    } catch (const std::exception& e) {
        if (!report.error) report.error = e.what();
    }
}
}  // namespace

void CollectStatus(TfrmMain& form, Platform& platform, StatusReport& report) {
    TSerwerInfo& info = *form.SerwerInfo();
    Guarded(report, [&] { CollectServer(info, platform, skFirebird, report.firebird); });
    Guarded(report, [&] { CollectServer(info, platform, skInterBase, report.interbase); });
    Guarded(report, [&] {
        report.clientLibrary.error = info.CheckClientLibrary();
        report.clientLibrary.version = info.GetFileVersionString("gds32.dll", true);
        const std::string inSystem = form.GetSystemDir() + "\\gds32.dll";
        if (platform.files.FileExists(inSystem)) report.clientLibrary.path = inSystem;
        if (!report.clientLibrary.version.empty() && !report.firebird.version.empty())
            report.clientLibrary.matchesServer = report.clientLibrary.version == report.firebird.version;
    });
    CollectFirewall(form, platform, report);
    // As the diagnosis read them: the findings and the report agree.
    report.port3050.listeners = form.PortListeners().sockets;
    report.port3050.error = form.PortListeners().error;
    Guarded(report, [&] {
        const std::string folder = form.edPath.Text;
        if (folder.empty() || !platform.files.DirectoryExists(folder)) return;
        report.udf.folder = WithTrailingBackslash(folder) + "udf";
        for (const char* library : UdfLibraries)
            if (!platform.files.FileExists(report.udf.folder + "\\" + library)) report.udf.missing.push_back(library);
    });
    Guarded(report, [&] { report.ipv4 = platform.system.LocalHostAddresses(); });
}

std::string StatusReportTarget(const std::string& folder, const std::string& computer) {
    if (!folder.empty() && folder.back() == '\\') return folder + computer + ".json";
    return folder + "\\" + computer + ".json";
}
