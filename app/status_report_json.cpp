#include "app/status_report_json.h"

#include <nlohmann/json.hpp>

#include "summary/fleet_report.h"

using Json = nlohmann::ordered_json;

namespace {
Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

template <typename T>
Json ValueOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json Server(const ServerReport& s) {
    Json j = Json::object();
    j["installed"] = s.installed;
    j["running"] = s.running;
    j["runningAs"] = TextOrNull(s.runningAs);
    j["folder"] = TextOrNull(s.folder);
    j["version"] = TextOrNull(s.version);
    return j;
}

Json Listeners(const std::optional<std::vector<TcpListener>>& sockets) {
    if (!sockets) return nullptr;
    Json list = Json::array();
    for (const TcpListener& l : *sockets) {
        Json socket = Json::object();
        socket["pid"] = l.processId;
        socket["executable"] = TextOrNull(l.executable);
        socket["services"] = l.services;
        list.push_back(std::move(socket));
    }
    return list;
}

// One code per line of findings, so that a reader can pair them by position;
// a line whose code is not known has null.
Json FindingCodes(const StatusReport& r) {
    Json codes = Json::array();
    for (std::size_t i = 0; i < r.findings.size(); ++i)
        codes.push_back(i < r.findingCodes.size() ? TextOrNull(r.findingCodes[i]) : Json(nullptr));
    return codes;
}
const char* AnswerName(ServerAnswer::Kind kind) {
    switch (kind) {
    case ServerAnswer::Kind::Firebird3OrNewer: return "firebird3OrNewer";
    case ServerAnswer::Kind::Firebird2OrInterBase: return "firebird2OrInterBase";
    case ServerAnswer::Kind::RefusesLegacyClients: return "refusesFirebird25Clients";
    case ServerAnswer::Kind::OtherService: return "otherService";
    case ServerAnswer::Kind::Silent: return "silent";
    case ServerAnswer::Kind::NoConnection: return "noConnection";
    case ServerAnswer::Kind::OlderProtocolOnly: return "olderProtocolOnly";
    case ServerAnswer::Kind::ClosesAtOnce: return "closesAtOnce";
    }
    return "unknown";
}

// Null when nobody asked (Firebird did not run, or nothing listened); an
// "unknown" answer when the question could not be made or had no answer in time.
Json ServerAnswerJson(const std::optional<ServerAnswer>& a, bool asked) {
    if (!asked) return nullptr;
    Json j = Json::object();
    j["answer"] = a ? AnswerName(a->kind) : "unknown";
    j["text"] = a ? Json(ServerAnswerText(*a)) : Json(nullptr);
    j["acceptedProtocol"] = a && a->acceptedVersion ? Json(a->acceptedVersion) : Json(nullptr);
    j["requiresWireCrypt"] = a && a->requiresWireCrypt;
    j["reason"] = a ? TextOrNull(a->reason) : Json(nullptr);
    j["generation"] = a ? TextOrNull(a->Generation()) : Json(nullptr);
    j["currentProtocol"] = a && a->currentVersion ? Json(a->currentVersion) : Json(nullptr);
    j["legacyLogin"] = a ? ValueOrNull(a->legacyLogin) : Json(nullptr);
    j["letsFirebird25ClientsIn"] = a ? ValueOrNull(a->LetsLegacyClientsIn()) : Json(nullptr);
    return j;
}

Json SettingJson(const fbconf::Setting& s) { return {{"value", s.value}, {"written", s.written}}; }

Json FirebirdConfJson(const StatusReport& r) {
    const auto& c = r.firebirdConf;
    if (c.path.empty()) return nullptr;
    Json j = {{"path", c.path}, {"version", TextOrNull(c.version)}, {"error", TextOrNull(c.error)}};
    if (c.settings) {
        j["wireCrypt"] = SettingJson(c.settings->wireCrypt);
        j["authServer"] = SettingJson(c.settings->authServer);
        j["userManager"] = SettingJson(c.settings->userManager);
        j["dataTypeCompatibility"] =
            c.settings->dataTypeCompatibility ? SettingJson(*c.settings->dataTypeCompatibility) : Json(nullptr);
    }
    j["letsFirebird25ClientsIn"] = ValueOrNull(c.letsFirebird25ClientsIn);
    return j;
}
}  // namespace

// The first schema's fields keep their names, order and meaning; the second
// schema's come beside them, so that a reader of the first goes on working.
std::string ToJson(const StatusReport& r) {
    Json j = Json::object();
    j["schema"] = CurrentReportSchema;
    j["computer"] = r.computer;
    j["time"] = r.time;
    j["timeUtc"] = TextOrNull(r.timeUtc);
    j["version"] = r.version;
    j["windowsVersion"] = TextOrNull(r.windowsVersion);
    j["run"] = {{"mode", TextOrNull(r.run.mode)}, {"exitCode", ValueOrNull(r.run.exitCode)}};
    j["verdict"] = ValueOrNull(r.verdict);
    j["findings"] = r.findings;
    j["findingCodes"] = FindingCodes(r);
    j["messages"] = r.messages;
    j["error"] = ValueOrNull(r.error);
    j["firebird"] = Server(r.firebird);
    j["interbase"] = Server(r.interbase);
    j["clientLibrary"] = {{"path", TextOrNull(r.clientLibrary.path)},
                          {"version", TextOrNull(r.clientLibrary.version)},
                          {"matchesServer", ValueOrNull(r.clientLibrary.matchesServer)},
                          {"error", TextOrNull(r.clientLibrary.error)}};
    j["firewall"] = {{"state", TextOrNull(r.firewall.state)},
                     {"port3050Open", ValueOrNull(r.firewall.port3050Open)},
                     {"error", TextOrNull(r.firewall.error)}};
    j["port3050"] = {{"listeners", Listeners(r.port3050.listeners)},
                     {"error", TextOrNull(r.port3050.error)},
                     {"server", ServerAnswerJson(r.port3050.server, r.port3050.serverAsked)}};
    j["firebirdConf"] = FirebirdConfJson(r);
    j["udf"] = {{"folder", TextOrNull(r.udf.folder)}, {"missing", r.udf.missing}};
    j["ipv4"] = r.ipv4;
    // Texts from the system are UTF-8 already; a byte that is not becomes
    // U+FFFD rather than costing the whole report.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
