#include "report/status_report_json.h"

#include "common/json_writer.h"
#include "report/report_schema.h"

namespace {
void TextOrNull(JsonWriter& j, const std::string& text) {
    if (text.empty()) j.Null();
    else j.String(text);
}

void FlagOrNull(JsonWriter& j, const std::optional<bool>& value) {
    if (value) j.Boolean(*value);
    else j.Null();
}

void Server(JsonWriter& j, const ServerReport& s) {
    j.BeginObject();
    j.Key("installed").Boolean(s.installed);
    j.Key("running").Boolean(s.running);
    TextOrNull(j.Key("runningAs"), s.runningAs);
    TextOrNull(j.Key("folder"), s.folder);
    TextOrNull(j.Key("version"), s.version);
    j.EndObject();
}

void Listeners(JsonWriter& j, const std::optional<std::vector<TcpListener>>& sockets) {
    if (!sockets) {
        j.Null();
        return;
    }
    j.BeginArray();
    for (const TcpListener& l : *sockets) {
        j.BeginObject();
        j.Key("pid").Integer(l.processId);
        TextOrNull(j.Key("executable"), l.executable);
        j.Key("services").Strings(l.services);
        j.EndObject();
    }
    j.EndArray();
}

// One code per line of findings, so that a reader can pair them by position;
// a line whose code is not known has null.
void FindingCodes(JsonWriter& j, const StatusReport& r) {
    j.BeginArray();
    for (std::size_t i = 0; i < r.findings.size(); ++i) {
        if (i < r.findingCodes.size()) TextOrNull(j, r.findingCodes[i]);
        else j.Null();
    }
    j.EndArray();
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

void NumberOrNull(JsonWriter& j, int value) {
    if (value) j.Integer(value);
    else j.Null();
}

// Null when nobody asked (Firebird did not run, or nothing listened); an
// "unknown" answer when the question could not be made or had no answer in time.
void ServerAnswerJson(JsonWriter& j, const std::optional<ServerAnswer>& a, bool asked) {
    if (!asked) {
        j.Null();
        return;
    }
    j.BeginObject();
    j.Key("answer").String(a ? AnswerName(a->kind) : "unknown");
    j.Key("text");
    if (a) j.String(ServerAnswerText(*a));
    else j.Null();
    NumberOrNull(j.Key("acceptedProtocol"), a ? a->acceptedVersion : 0);
    j.Key("requiresWireCrypt").Boolean(a && a->requiresWireCrypt);
    TextOrNull(j.Key("reason"), a ? a->reason : std::string());
    TextOrNull(j.Key("generation"), a ? a->Generation() : std::string());
    NumberOrNull(j.Key("currentProtocol"), a ? a->currentVersion : 0);
    FlagOrNull(j.Key("legacyLogin"), a ? a->legacyLogin : std::nullopt);
    FlagOrNull(j.Key("letsFirebird25ClientsIn"), a ? a->LetsLegacyClientsIn() : std::nullopt);
    j.EndObject();
}

void SettingJson(JsonWriter& j, const fbconf::Setting& s) {
    j.BeginObject();
    j.Key("value").String(s.value);
    j.Key("written").Boolean(s.written);
    j.EndObject();
}

void FirebirdConfJson(JsonWriter& j, const StatusReport& r) {
    const auto& c = r.firebirdConf;
    if (c.path.empty()) {
        j.Null();
        return;
    }
    j.BeginObject();
    j.Key("path").String(c.path);
    TextOrNull(j.Key("version"), c.version);
    TextOrNull(j.Key("error"), c.error);
    if (c.settings) {
        SettingJson(j.Key("wireCrypt"), c.settings->wireCrypt);
        SettingJson(j.Key("authServer"), c.settings->authServer);
        SettingJson(j.Key("userManager"), c.settings->userManager);
        j.Key("dataTypeCompatibility");
        if (c.settings->dataTypeCompatibility) SettingJson(j, *c.settings->dataTypeCompatibility);
        else j.Null();
    }
    FlagOrNull(j.Key("letsFirebird25ClientsIn"), c.letsFirebird25ClientsIn);
    j.EndObject();
}
}  // namespace

// The first schema's fields keep their names, order and meaning; the second
// schema's come beside them, so that a reader of the first goes on working.
// Texts from the system are UTF-8 already; a byte that is not becomes
// U+FFFD rather than costing the whole report.
std::string ToJson(const StatusReport& r) {
    JsonWriter j;
    j.BeginObject();
    j.Key("schema").Integer(CurrentReportSchema);
    j.Key("computer").String(r.computer);
    j.Key("time").String(r.time);
    TextOrNull(j.Key("timeUtc"), r.timeUtc);
    j.Key("version").String(r.version);
    TextOrNull(j.Key("windowsVersion"), r.windowsVersion);
    j.Key("run").BeginObject();
    TextOrNull(j.Key("mode"), r.run.mode);
    j.Key("exitCode");
    if (r.run.exitCode) j.Integer(*r.run.exitCode);
    else j.Null();
    j.EndObject();
    j.Key("verdict");
    if (r.verdict) j.String(*r.verdict);
    else j.Null();
    j.Key("findings").Strings(r.findings);
    FindingCodes(j.Key("findingCodes"), r);
    j.Key("messages").Strings(r.messages);
    j.Key("error");
    if (r.error) j.String(*r.error);
    else j.Null();
    Server(j.Key("firebird"), r.firebird);
    Server(j.Key("interbase"), r.interbase);
    j.Key("clientLibrary").BeginObject();
    TextOrNull(j.Key("path"), r.clientLibrary.path);
    TextOrNull(j.Key("version"), r.clientLibrary.version);
    FlagOrNull(j.Key("matchesServer"), r.clientLibrary.matchesServer);
    TextOrNull(j.Key("error"), r.clientLibrary.error);
    j.EndObject();
    j.Key("firewall").BeginObject();
    TextOrNull(j.Key("state"), r.firewall.state);
    FlagOrNull(j.Key("port3050Open"), r.firewall.port3050Open);
    TextOrNull(j.Key("error"), r.firewall.error);
    j.EndObject();
    j.Key("port3050").BeginObject();
    Listeners(j.Key("listeners"), r.port3050.listeners);
    TextOrNull(j.Key("error"), r.port3050.error);
    ServerAnswerJson(j.Key("server"), r.port3050.server, r.port3050.serverAsked);
    j.EndObject();
    FirebirdConfJson(j.Key("firebirdConf"), r);
    j.Key("udf").BeginObject();
    TextOrNull(j.Key("folder"), r.udf.folder);
    j.Key("missing").Strings(r.udf.missing);
    j.EndObject();
    j.Key("ipv4").Strings(r.ipv4);
    j.EndObject();
    return j.Text() + "\n";
}
