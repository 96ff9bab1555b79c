#include "app/status_report.h"

#include <cstdio>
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

namespace {
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : Quoted(text); }
std::string Flag(bool value) { return value ? "true" : "false"; }
std::string FlagOrNull(const std::optional<bool>& value) { return value ? Flag(*value) : "null"; }

std::string List(const std::vector<std::string>& items, const std::string& indent) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += indent + "  " + Quoted(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
    return out + indent + "]";
}

std::string Listeners(const std::optional<std::vector<TcpListener>>& sockets) {
    if (!sockets) return "null";
    if (sockets->empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < sockets->size(); ++i) {
        const TcpListener& l = (*sockets)[i];
        out += "      {\n        \"pid\": " + std::to_string(l.processId) +
               ",\n        \"executable\": " + TextOrNull(l.executable) +
               ",\n        \"services\": " + List(l.services, "        ") + "\n      }" +
               (i + 1 < sockets->size() ? ",\n" : "\n");
    }
    return out + "    ]";
}

std::string Server(const ServerReport& s) {
    return "{\n    \"installed\": " + Flag(s.installed) + ",\n    \"running\": " + Flag(s.running) +
           ",\n    \"runningAs\": " + TextOrNull(s.runningAs) + ",\n    \"folder\": " + TextOrNull(s.folder) +
           ",\n    \"version\": " + TextOrNull(s.version) + "\n  }";
}
}  // namespace

std::string ToJson(const StatusReport& r) {
    std::string j = "{\n";
    j += "  \"computer\": " + Quoted(r.computer) + ",\n";
    j += "  \"time\": " + Quoted(r.time) + ",\n";
    j += "  \"version\": " + Quoted(r.version) + ",\n";
    j += "  \"verdict\": " + (r.verdict ? Quoted(*r.verdict) : "null") + ",\n";
    j += "  \"findings\": " + List(r.findings, "  ") + ",\n";
    j += "  \"messages\": " + List(r.messages, "  ") + ",\n";
    j += "  \"error\": " + (r.error ? Quoted(*r.error) : "null") + ",\n";
    j += "  \"firebird\": " + Server(r.firebird) + ",\n";
    j += "  \"interbase\": " + Server(r.interbase) + ",\n";
    j += "  \"clientLibrary\": {\n    \"path\": " + TextOrNull(r.clientLibrary.path) +
         ",\n    \"version\": " + TextOrNull(r.clientLibrary.version) +
         ",\n    \"matchesServer\": " + FlagOrNull(r.clientLibrary.matchesServer) +
         ",\n    \"error\": " + TextOrNull(r.clientLibrary.error) + "\n  },\n";
    j += "  \"firewall\": {\n    \"state\": " + TextOrNull(r.firewall.state) +
         ",\n    \"port3050Open\": " + FlagOrNull(r.firewall.port3050Open) +
         ",\n    \"error\": " + TextOrNull(r.firewall.error) + "\n  },\n";
    j += "  \"port3050\": {\n    \"listeners\": " + Listeners(r.port3050.listeners) +
         ",\n    \"error\": " + TextOrNull(r.port3050.error) + "\n  },\n";
    j += "  \"udf\": {\n    \"folder\": " + TextOrNull(r.udf.folder) + ",\n    \"missing\": " +
         List(r.udf.missing, "    ") + "\n  },\n";
    j += "  \"ipv4\": " + List(r.ipv4, "  ") + "\n";
    return j + "}\n";
}

std::string StatusReportTarget(const std::string& folder, const std::string& computer) {
    if (!folder.empty() && folder.back() == '\\') return folder + computer + ".json";
    return folder + "\\" + computer + ".json";
}
