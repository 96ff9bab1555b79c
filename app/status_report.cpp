#include "app/status_report.h"

#include <cstdio>
#include <exception>

#include "app/diagnosis_reader.h"
#include "firewall/u_WindowsFirewall.h"
#include "common/paths.h"

namespace {
ServerReport Server(const ServerFacts& facts) {
    ServerReport out;
    out.folder = facts.folder;
    out.installed = facts.installed;
    out.version = facts.version;
    out.running = facts.run != ServerRun::NotRunning;
    out.runningAs = facts.run == ServerRun::Service       ? "service"
                    : facts.run == ServerRun::Application ? "application"
                                                          : "";
    return out;
}

void Note(StatusReport& report, const std::string& error) {
    if (!error.empty() && !report.error) report.error = error;
}
}  // namespace

void DescribeDiagnosis(const Diagnosis& d, StatusReport& report) {
    const DiagnosisFacts& f = d.facts;
    report.verdict = VerdictText(d.verdict);
    report.findings = d.FindingTexts();
    report.findingCodes = d.FindingCodeNames();
    report.firebird = Server(f.firebird);
    report.interbase = Server(f.interbase);
    Note(report, f.firebird.error);
    Note(report, f.interbase.error);
    report.clientLibrary.error = f.clientLibraryError;
    report.clientLibrary.version = f.clientLibraryVersion;
    report.clientLibrary.path = f.clientLibraryPath;
    report.clientLibrary.matchesServer = d.ClientMatchesServer();
    if (!f.firewall.supported) {
        report.firewall.state = "unavailable";
    } else if (f.firewall.enabled && f.firewall.port3050Open) {
        report.firewall.state = *f.firewall.enabled ? "on" : "off";
        report.firewall.port3050Open = f.firewall.port3050Open;
    } else {
        report.firewall.error = f.firewall.error;
    }
    report.port3050.listeners = f.port3050.sockets;
    report.port3050.error = f.port3050.error;
    report.port3050.server = f.port3050.answer;
    report.port3050.serverAsked =
        f.firebird.run != ServerRun::NotRunning && f.port3050.sockets && !f.port3050.sockets->empty();
    if (f.folderExists) {
        report.udf.folder = WithTrailingBackslash(f.folder) + "udf";
        report.udf.missing = f.udfMissing;
    }
    if (d.pathMessage) report.messages.push_back(d.pathMessage->text);
}

Diagnosis DiagnoseWithoutChanges(PlatformView view, ScanNetwork* network) {
    ServerReader servers(view);
    PortListenerWatch listeners(view.listeners, static_cast<std::uint16_t>(FirebirdPort));
    std::optional<ServerAnswerWatch> answers;
    if (network) answers.emplace(*network);
    DiagnosisReader reader(view, servers, listeners, answers ? &*answers : nullptr);
    const ServerReader::OnePass pass(servers);
    return Decide(reader.Read(servers.GetServerDirectory(skFirebird), 1));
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

const char* AnswerName(ServerAnswer::Kind kind) {
    switch (kind) {
    case ServerAnswer::Kind::Firebird3OrNewer: return "firebird3OrNewer";
    case ServerAnswer::Kind::Firebird2OrInterBase: return "firebird2OrInterBase";
    case ServerAnswer::Kind::RefusesLegacyClients: return "refusesFirebird25Clients";
    case ServerAnswer::Kind::OtherService: return "otherService";
    case ServerAnswer::Kind::Silent: return "silent";
    case ServerAnswer::Kind::NoConnection: return "noConnection";
    }
    return "unknown";
}

// Null when nobody asked (Firebird did not run, or nothing listened); an
// "unknown" answer when the question could not be made or had no answer in time.
std::string ServerAnswerJson(const std::optional<ServerAnswer>& a, bool asked) {
    if (!asked) return "null";
    const std::string version = a && a->acceptedVersion ? std::to_string(a->acceptedVersion) : "null";
    return "{\n      \"answer\": " + Quoted(a ? AnswerName(a->kind) : "unknown") +
           ",\n      \"text\": " + (a ? Quoted(ServerAnswerText(*a)) : "null") +
           ",\n      \"acceptedProtocol\": " + version +
           ",\n      \"requiresWireCrypt\": " + Flag(a && a->requiresWireCrypt) +
           ",\n      \"reason\": " + (a ? TextOrNull(a->reason) : "null") + "\n    }";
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
    j += "  \"findingCodes\": " + List(r.findingCodes, "  ") + ",\n";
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
         ",\n    \"error\": " + TextOrNull(r.port3050.error) +
         ",\n    \"server\": " + ServerAnswerJson(r.port3050.server, r.port3050.serverAsked) + "\n  },\n";
    j += "  \"udf\": {\n    \"folder\": " + TextOrNull(r.udf.folder) + ",\n    \"missing\": " +
         List(r.udf.missing, "    ") + "\n  },\n";
    j += "  \"ipv4\": " + List(r.ipv4, "  ") + "\n";
    return j + "}\n";
}

std::string StatusReportTarget(const std::string& folder, const std::string& computer) {
    if (!folder.empty() && folder.back() == '\\') return folder + computer + ".json";
    return folder + "\\" + computer + ".json";
}
