#include "report/report_reader.h"

#include <algorithm>

#include "common/json_reader.h"
#include "report/report_fields.h"
#include "report/report_text.h"
#include "report/report_time.h"

namespace {
namespace field = report_field;

// The reports nest four levels deep; a file nested far deeper is no report,
// and is turned away before the parser builds it.
constexpr int MaxNesting = 32;

bool NestedTooDeep(const std::string& bytes) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool Blank(const std::string& bytes) {
    for (const char c : bytes)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Fields cut while reading the current report (each thread reads its own).
thread_local int cutFields = 0;

std::string Shown(std::string_view raw) {
    bool cut = false;
    std::string text = VisibleText(raw, MaxFieldChars, &cut);
    cutFields += cut;
    return text;
}

std::string Text(const JsonValue& object, std::string_view key) { return Shown(object.Member(key).String()); }

std::optional<std::string> TextOrNone(const JsonValue& object, std::string_view key) {
    const JsonValue value = object.Member(key);
    if (value.IsString()) return Shown(value.String());
    return std::nullopt;
}

std::optional<bool> Flag(const JsonValue& object, std::string_view key) {
    const JsonValue value = object.Member(key);
    if (value.IsBoolean()) return value.Boolean();
    return std::nullopt;
}

std::optional<std::int64_t> Whole(const JsonValue& object, std::string_view key) {
    const JsonValue value = object.Member(key);
    if (value.IsInteger()) return value.Integer();
    return std::nullopt;
}

std::vector<std::string> Texts(const JsonValue& array, std::size_t& left) {
    std::vector<std::string> out;
    if (!array.IsArray()) return out;
    out.reserve(std::min(array.Size(), MaxReportItems));
    for (const JsonValue item : array)
        if (item.IsString()) {
            if (out.size() == MaxReportItems) ++left;
            else out.push_back(Shown(item.String()));
        }
    return out;
}

// An object member that is no object reads as an empty one.
JsonValue Object(const JsonValue& object, std::string_view key) {
    const JsonValue value = object.Member(key);
    return value.IsObject() ? value : JsonValue();
}

ReportedServer Server(const JsonValue& object) {
    ReportedServer s;
    s.installed = Flag(object, field::Installed).value_or(false);
    s.running = Flag(object, field::Running).value_or(false);
    s.runningAs = Text(object, field::RunningAs);
    s.version = Text(object, field::Version);
    return s;
}

// Findings are strings, with their codes beside them in `findingCodes`; a
// finding written as an object {code, text} is read too.
std::vector<ReportedFinding> Findings(const JsonValue& document, std::size_t& left) {
    std::vector<ReportedFinding> out;
    const JsonValue findings = document.Member(field::Findings);
    if (!findings.IsArray()) return out;
    out.reserve(std::min(findings.Size(), MaxReportItems));
    const JsonValue codes = document.Member(field::FindingCodes);
    auto code = codes.begin();
    const auto noMoreCodes = codes.end();
    for (const JsonValue item : findings) {
        const JsonValue itemCode = code == noMoreCodes ? JsonValue() : *code;
        if (code != noMoreCodes) ++code;
        if (out.size() == MaxReportItems) {
            ++left;
            continue;
        }
        ReportedFinding f;
        if (item.IsString()) {
            f.text = Shown(item.String());
            if (itemCode.IsString()) f.code = Shown(itemCode.String());
        } else if (item.IsObject()) {
            f.text = Text(item, field::Text);
            f.code = Text(item, field::Code);
        } else {
            continue;
        }
        out.push_back(std::move(f));
    }
    return out;
}

std::optional<std::vector<ReportedListener>> Listeners(const JsonValue& port, std::size_t& left) {
    const JsonValue sockets = port.Member(field::Listeners);
    if (!sockets.IsArray()) return std::nullopt;
    std::vector<ReportedListener> out;
    out.reserve(std::min(sockets.Size(), MaxReportItems));
    for (const JsonValue socket : sockets) {
        if (!socket.IsObject()) continue;
        if (out.size() == MaxReportItems) {
            ++left;
            continue;
        }
        std::size_t services = 0;
        out.push_back({Whole(socket, field::Pid).value_or(0), Text(socket, field::Executable), Texts(socket.Member(field::Services), services)});
        left += services;
    }
    return out;
}

bool SameName(std::string_view computer, const std::string& file) {
    return FoldedName(std::string(computer) + ".json") == FoldedName(file);
}

std::string ParseProblem(const JsonError& e, std::size_t size) {
    if (e.reason == JsonError::Reason::NumberOutOfRange) return "to nie jest poprawny JSON (liczba poza zakresem)";
    if (e.byte > size) return "plik jest urwany: JSON kończy się przed końcem raportu";
    return "to nie jest poprawny JSON (błąd w bajcie " + std::to_string(e.byte) + ")";
}
}  // namespace

ReportReading ReadFleetReport(const std::string& file, const std::string& bytes) {
    if (Blank(bytes)) return {file, std::nullopt, "plik jest pusty"};
    if (NestedTooDeep(bytes)) return {file, std::nullopt, "to nie jest raport: zbyt głębokie zagnieżdżenie"};
    JsonDocument parsed;
    try {
        parsed = JsonDocument::Parse(bytes);
    } catch (const JsonError& e) {
        return {file, std::nullopt, ParseProblem(e, bytes.size())};
    }
    const JsonValue document = parsed.Root();
    if (!document.IsObject()) return {file, std::nullopt, "to nie jest raport: oczekiwano obiektu JSON"};
    FleetReport r;
    r.file = file;
    std::string problem;
    cutFields = 0;
    if (const JsonValue schema = document.Member(field::Schema); schema.Kind() != JsonKind::Missing) {
        // A report without the field is of the first schema. Whatever else
        // stands there is shown as written, made safe and short.
        if (!schema.IsInteger() || schema.Integer() < 1)
            return {file, std::nullopt, "nieznany schemat raportu: " + VisibleText(schema.Source(), 100)};
        const std::int64_t number = schema.Integer();
        if (number > CurrentReportSchema) {
            problem = "schemat " + std::to_string(number) + ", nowszy niż znany temu programowi (" +
                      std::to_string(CurrentReportSchema) + "): odczytano tylko znane pola";
            r.schema = CurrentReportSchema + 1;
        } else {
            r.schema = static_cast<int>(number);
        }
    }
    const std::string_view computer = document.Member(field::Computer).String();
    r.computer = Shown(computer);
    r.computerValid = ValidComputerName(computer);
    r.computerMatchesFile = SameName(computer, file);
    if (r.computer.empty()) return {file, std::nullopt, "to nie jest raport: brak nazwy komputera (pole \"computer\")"};
    r.time = Text(document, field::Time);
    // The UTC time of the second schema is the one to trust; the local time
    // with its offset says the same in the first.
    r.utc = ParseIsoTime(Text(document, field::TimeUtc));
    if (!r.utc) r.utc = ParseIsoTime(r.time);
    r.programVersion = Text(document, field::Version);
    r.windowsVersion = Text(document, field::WindowsVersion);
    r.verdict = TextOrNone(document, field::Verdict);
    r.error = TextOrNone(document, field::Error);
    std::size_t findingsLeft = 0, messagesLeft = 0, listenersLeft = 0;
    r.findings = Findings(document, findingsLeft);
    r.messages = Texts(document.Member(field::Messages), messagesLeft);
    r.firebird = Server(Object(document, field::Firebird));
    r.interbase = Server(Object(document, field::InterBase));
    const JsonValue client = Object(document, field::ClientLibrary);
    r.clientLibrary.version = Text(client, field::Version);
    r.clientLibrary.matchesServer = Flag(client, field::MatchesServer);
    r.clientLibrary.error = Text(client, field::Error);
    const JsonValue firewall = Object(document, field::Firewall);
    r.firewall.state = Text(firewall, field::State);
    r.firewall.port3050Open = Flag(firewall, field::Port3050Open);
    r.firewall.error = Text(firewall, field::Error);
    const JsonValue port = Object(document, field::Port3050);
    r.port3050.listeners = Listeners(port, listenersLeft);
    r.port3050.error = Text(port, field::Error);
    r.exitCode = Whole(Object(document, field::Run), field::RunExitCode);
    if (cutFields) r.cuts.push_back("ucięto pola dłuższe niż " + std::to_string(MaxFieldChars) + " znaków: " + std::to_string(cutFields));
    const auto left = [&](std::size_t n, const char* what) {
        if (n) r.cuts.push_back("pominięto " + std::string(what) + ": " + std::to_string(n) + " (pokazano " +
                                std::to_string(MaxReportItems) + ")");
    };
    left(findingsLeft, "ustalenia");
    left(messagesLeft, "komunikaty");
    left(listenersLeft, "procesy na porcie 3050 i ich usługi");
    return {file, std::move(r), problem};
}
