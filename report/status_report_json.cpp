#include "report/status_report_json.h"

#include "common/json_writer.h"
#include "report/report_schema.h"
#include "report/report_fields.h"

namespace {
namespace field = report_field;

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
    j.Key(field::Installed).Boolean(s.installed);
    j.Key(field::Running).Boolean(s.running);
    TextOrNull(j.Key(field::RunningAs), s.runningAs);
    TextOrNull(j.Key(field::Folder), s.folder);
    TextOrNull(j.Key(field::Version), s.version);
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
        j.Key(field::Pid).Integer(l.processId);
        TextOrNull(j.Key(field::Executable), l.executable);
        j.Key(field::Services).Strings(l.services);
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
    j.Key(field::Answer).String(a ? AnswerName(a->kind) : "unknown");
    j.Key(field::Text);
    if (a) j.String(ServerAnswerText(*a));
    else j.Null();
    NumberOrNull(j.Key(field::AcceptedProtocol), a ? a->acceptedVersion : 0);
    j.Key(field::RequiresWireCrypt).Boolean(a && a->requiresWireCrypt);
    TextOrNull(j.Key(field::Reason), a ? a->reason : std::string());
    TextOrNull(j.Key(field::Generation), a ? a->Generation() : std::string());
    NumberOrNull(j.Key(field::CurrentProtocol), a ? a->currentVersion : 0);
    FlagOrNull(j.Key(field::LegacyLogin), a ? a->legacyLogin : std::nullopt);
    FlagOrNull(j.Key(field::LetsFirebird25ClientsIn), a ? a->LetsLegacyClientsIn() : std::nullopt);
    j.EndObject();
}

void SettingJson(JsonWriter& j, const fbconf::Setting& s) {
    j.BeginObject();
    j.Key(field::Value).String(s.value);
    j.Key(field::Written).Boolean(s.written);
    j.EndObject();
}

void FirebirdConfJson(JsonWriter& j, const StatusReport& r) {
    const auto& c = r.firebirdConf;
    if (c.path.empty()) {
        j.Null();
        return;
    }
    j.BeginObject();
    j.Key(field::Path).String(c.path);
    TextOrNull(j.Key(field::Version), c.version);
    TextOrNull(j.Key(field::Error), c.error);
    if (c.settings) {
        SettingJson(j.Key(field::WireCrypt), c.settings->wireCrypt);
        SettingJson(j.Key(field::AuthServer), c.settings->authServer);
        SettingJson(j.Key(field::UserManager), c.settings->userManager);
        j.Key(field::DataTypeCompatibility);
        if (c.settings->dataTypeCompatibility) SettingJson(j, *c.settings->dataTypeCompatibility);
        else j.Null();
    }
    FlagOrNull(j.Key(field::LetsFirebird25ClientsIn), c.letsFirebird25ClientsIn);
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
    j.Key(field::Schema).Integer(CurrentReportSchema);
    j.Key(field::Computer).String(r.computer);
    j.Key(field::Time).String(r.time);
    TextOrNull(j.Key(field::TimeUtc), r.timeUtc);
    j.Key(field::Version).String(r.version);
    TextOrNull(j.Key(field::WindowsVersion), r.windowsVersion);
    j.Key(field::Run).BeginObject();
    TextOrNull(j.Key(field::RunMode), r.run.mode);
    j.Key(field::RunExitCode);
    if (r.run.exitCode) j.Integer(*r.run.exitCode);
    else j.Null();
    j.EndObject();
    j.Key(field::Verdict);
    if (r.verdict) j.String(*r.verdict);
    else j.Null();
    j.Key(field::Findings).Strings(r.findings);
    FindingCodes(j.Key(field::FindingCodes), r);
    j.Key(field::Messages).Strings(r.messages);
    j.Key(field::Error);
    if (r.error) j.String(*r.error);
    else j.Null();
    Server(j.Key(field::Firebird), r.firebird);
    Server(j.Key(field::InterBase), r.interbase);
    j.Key(field::ClientLibrary).BeginObject();
    TextOrNull(j.Key(field::Path), r.clientLibrary.path);
    TextOrNull(j.Key(field::Version), r.clientLibrary.version);
    FlagOrNull(j.Key(field::MatchesServer), r.clientLibrary.matchesServer);
    TextOrNull(j.Key(field::Error), r.clientLibrary.error);
    j.EndObject();
    j.Key(field::Firewall).BeginObject();
    TextOrNull(j.Key(field::State), r.firewall.state);
    FlagOrNull(j.Key(field::Port3050Open), r.firewall.port3050Open);
    TextOrNull(j.Key(field::Error), r.firewall.error);
    j.EndObject();
    j.Key(field::Port3050).BeginObject();
    Listeners(j.Key(field::Listeners), r.port3050.listeners);
    TextOrNull(j.Key(field::Error), r.port3050.error);
    ServerAnswerJson(j.Key(field::Server), r.port3050.server, r.port3050.serverAsked);
    j.EndObject();
    FirebirdConfJson(j.Key(field::FirebirdConf), r);
    j.Key(field::Udf).BeginObject();
    TextOrNull(j.Key(field::Folder), r.udf.folder);
    j.Key(field::Missing).Strings(r.udf.missing);
    j.EndObject();
    j.Key(field::Ipv4).Strings(r.ipv4);
    j.EndObject();
    return j.Text() + "\n";
}
