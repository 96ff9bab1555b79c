#include "summary/fleet_report.h"

#include <nlohmann/json.hpp>

#include "summary/report_text.h"
#include "summary/report_time.h"

using nlohmann::json;

namespace {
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

const json* Member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Fields cut while reading the current report (each thread reads its own).
thread_local int cutFields = 0;

std::string Shown(const std::string& raw) {
    bool cut = false;
    std::string text = VisibleText(raw, MaxFieldChars, &cut);
    cutFields += cut;
    return text;
}

const std::string& RawText(const json& object, const char* key) {
    static const std::string none;
    const json* value = Member(object, key);
    return value && value->is_string() ? value->get_ref<const std::string&>() : none;
}

std::string Text(const json& object, const char* key) { return Shown(RawText(object, key)); }

std::optional<std::string> TextOrNone(const json& object, const char* key) {
    const json* value = Member(object, key);
    if (value && value->is_string()) return Shown(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<bool> Flag(const json& object, const char* key) {
    const json* value = Member(object, key);
    if (value && value->is_boolean()) return value->get<bool>();
    return std::nullopt;
}

std::optional<std::int64_t> Whole(const json& object, const char* key) {
    const json* value = Member(object, key);
    if (value && value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

std::vector<std::string> Texts(const json* array, std::size_t& left) {
    std::vector<std::string> out;
    if (array && array->is_array())
        for (const json& item : *array)
            if (item.is_string()) {
                if (out.size() == MaxReportItems) ++left;
                else out.push_back(Shown(item.get_ref<const std::string&>()));
            }
    return out;
}

const json& Object(const json& object, const char* key) {
    static const json none = json::object();
    const json* value = Member(object, key);
    return value && value->is_object() ? *value : none;
}

ReportedServer Server(const json& object) {
    ReportedServer s;
    s.installed = Flag(object, "installed").value_or(false);
    s.running = Flag(object, "running").value_or(false);
    s.runningAs = Text(object, "runningAs");
    s.version = Text(object, "version");
    return s;
}

// Findings are strings, with their codes beside them in `findingCodes`; a
// finding written as an object {code, text} is read too.
std::vector<ReportedFinding> Findings(const json& document, std::size_t& left) {
    std::vector<ReportedFinding> out;
    const json* findings = Member(document, "findings");
    if (!findings || !findings->is_array()) return out;
    const json* codes = Member(document, "findingCodes");
    for (std::size_t i = 0; i < findings->size(); ++i) {
        const json& item = (*findings)[i];
        if (out.size() == MaxReportItems) {
            ++left;
            continue;
        }
        ReportedFinding f;
        if (item.is_string()) {
            f.text = Shown(item.get_ref<const std::string&>());
            if (codes && codes->is_array() && i < codes->size() && (*codes)[i].is_string())
                f.code = Shown((*codes)[i].get_ref<const std::string&>());
        } else if (item.is_object()) {
            f.text = Text(item, "text");
            f.code = Text(item, "code");
        } else {
            continue;
        }
        out.push_back(std::move(f));
    }
    return out;
}

std::optional<std::vector<ReportedListener>> Listeners(const json& port, std::size_t& left) {
    const json* sockets = Member(port, "listeners");
    if (!sockets || !sockets->is_array()) return std::nullopt;
    std::vector<ReportedListener> out;
    for (const json& socket : *sockets) {
        if (!socket.is_object()) continue;
        if (out.size() == MaxReportItems) {
            ++left;
            continue;
        }
        std::size_t services = 0;
        out.push_back({Whole(socket, "pid").value_or(0), Text(socket, "executable"), Texts(Member(socket, "services"), services)});
        left += services;
    }
    return out;
}

bool SameName(const std::string& computer, const std::string& file) {
    return FoldedName(computer + ".json") == FoldedName(file);
}

std::string ParseProblem(const json::parse_error& e, std::size_t size) {
    if (e.byte > size) return "plik jest urwany: JSON kończy się przed końcem raportu";
    return "to nie jest poprawny JSON (błąd w bajcie " + std::to_string(e.byte) + ")";
}
}  // namespace

ReportReading ReadFleetReport(const std::string& file, const std::string& bytes) {
    if (Blank(bytes)) return {file, std::nullopt, "plik jest pusty"};
    if (NestedTooDeep(bytes)) return {file, std::nullopt, "to nie jest raport: zbyt głębokie zagnieżdżenie"};
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::parse_error& e) {
        return {file, std::nullopt, ParseProblem(e, bytes.size())};
    } catch (const json::exception&) {
        // A number no double can hold (8e9999…) is refused by the parser
        // with an error of another kind.
        return {file, std::nullopt, "to nie jest poprawny JSON (liczba poza zakresem)"};
    }
    if (!document.is_object()) return {file, std::nullopt, "to nie jest raport: oczekiwano obiektu JSON"};
    FleetReport r;
    r.file = file;
    std::string problem;
    cutFields = 0;
    if (const json* schema = Member(document, "schema")) {
        // A report without the field is of the first schema.
        if (!schema->is_number_integer() || schema->get<std::int64_t>() < 1)
            return {file, std::nullopt, "nieznany schemat raportu: " + schema->dump(-1, ' ', false, json::error_handler_t::replace)};
        const std::int64_t number = schema->get<std::int64_t>();
        if (number > CurrentReportSchema) {
            problem = "schemat " + std::to_string(number) + ", nowszy niż znany temu programowi (" +
                      std::to_string(CurrentReportSchema) + "): odczytano tylko znane pola";
            r.schema = CurrentReportSchema + 1;
        } else {
            r.schema = static_cast<int>(number);
        }
    }
    const std::string& computer = RawText(document, "computer");
    r.computer = Shown(computer);
    r.computerValid = ValidComputerName(computer);
    r.computerMatchesFile = SameName(computer, file);
    if (r.computer.empty()) return {file, std::nullopt, "to nie jest raport: brak nazwy komputera (pole \"computer\")"};
    r.time = Text(document, "time");
    // The UTC time of the second schema is the one to trust; the local time
    // with its offset says the same in the first.
    r.utc = ParseIsoTime(Text(document, "timeUtc"));
    if (!r.utc) r.utc = ParseIsoTime(r.time);
    r.programVersion = Text(document, "version");
    r.windowsVersion = Text(document, "windowsVersion");
    r.verdict = TextOrNone(document, "verdict");
    r.error = TextOrNone(document, "error");
    std::size_t findingsLeft = 0, messagesLeft = 0, listenersLeft = 0;
    r.findings = Findings(document, findingsLeft);
    r.messages = Texts(Member(document, "messages"), messagesLeft);
    r.firebird = Server(Object(document, "firebird"));
    r.interbase = Server(Object(document, "interbase"));
    const json& client = Object(document, "clientLibrary");
    r.clientLibrary.version = Text(client, "version");
    r.clientLibrary.matchesServer = Flag(client, "matchesServer");
    r.clientLibrary.error = Text(client, "error");
    const json& firewall = Object(document, "firewall");
    r.firewall.state = Text(firewall, "state");
    r.firewall.port3050Open = Flag(firewall, "port3050Open");
    r.firewall.error = Text(firewall, "error");
    const json& port = Object(document, "port3050");
    r.port3050.listeners = Listeners(port, listenersLeft);
    r.port3050.error = Text(port, "error");
    r.exitCode = Whole(Object(document, "run"), "exitCode");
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
