#include "runs/command_line.h"

#include <algorithm>

#include "common/letter_case.h"

namespace {
enum class Kind { Auto, Silent, Status, Log, Summary, Stale, Out, Expected, LegacyClients, Unknown };

struct Switch {
    Kind kind = Kind::Unknown;
    bool hasValue = false;  // written with "="
    std::string value;      // as given, its case kept
};

// How long the argument's leading dash is: "-", "--", "/", or an en or em
// dash as a document's editor puts one in place of "-" (UTF-8); 0 for none.
std::size_t DashLength(const std::string& argument) {
    if (argument.rfind("--", 0) == 0) return 2;
    if (argument.rfind("\xE2\x80\x93", 0) == 0 || argument.rfind("\xE2\x80\x94", 0) == 0) return 3;
    if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) return 1;
    return 0;
}

// A switch pasted or typed with another dash means the same switch: read as
// one, it does what was asked instead of ending at once or opening a window
// nobody sees.
Switch Recognise(const std::string& argument) {
    Switch s;
    const std::size_t dash = DashLength(argument);
    if (dash == 0 || argument.size() <= dash) return s;
    const std::string body = argument.substr(dash);
    const std::size_t equals = body.find('=');
    const std::string name = AsciiUppered(body.substr(0, equals));
    if (equals != std::string::npos) {
        s.hasValue = true;
        s.value = body.substr(equals + 1);
    }
    if (name == "AUTO" && !s.hasValue) s.kind = Kind::Auto;
    else if (name == "SILENT") s.kind = Kind::Silent;
    else if (name == "STATUS") s.kind = Kind::Status;
    else if (name == "LOG") s.kind = Kind::Log;
    else if (name == "SUMMARY") s.kind = Kind::Summary;
    else if (name == "STALE") s.kind = Kind::Stale;
    else if (name == "OUT") s.kind = Kind::Out;
    else if (name == "EXPECTED") s.kind = Kind::Expected;
    else if (name == "LEGACYCLIENTS") s.kind = Kind::LegacyClients;
    return s;
}

// Whole days, 1 to ten years: none for any other value.
std::optional<int> StaleDays(const Switch& s) {
    if (!s.hasValue || s.value.empty() || s.value.size() > 4) return std::nullopt;
    int days = 0;
    for (const char c : s.value) {
        if (c < '0' || c > '9') return std::nullopt;
        days = days * 10 + (c - '0');
    }
    if (days < 1 || days > 3650) return std::nullopt;
    return days;
}

// The refusal is logged where the run was told to log, when it was told so
// in a usable form.
CommandLine Invalid(const std::vector<Switch>& switches, std::string reason) {
    CommandLine c;
    c.mode = RunMode::InvalidArguments;
    c.invalidReason = std::move(reason);
    for (const Switch& s : switches)
        if (s.kind == Kind::Log && !s.value.empty()) {
            c.logPath = s.value;
            break;
        }
    return c;
}
}  // namespace

// The single -AUTO keeps its old meaning to the letter; every other shape is
// read as a set of the new switches, and anything not of the list falls back
// to the old rule: one argument ends the program, more open the window.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    std::vector<Switch> switches;
    std::optional<std::string> unknown;
    for (const std::string& argument : arguments) {
        const Switch s = Recognise(argument);
        if (s.kind == Kind::Unknown) {
            if (!unknown) unknown = argument;
        } else {
            switches.push_back(s);
        }
    }
    if (unknown) {
        // A run meant to be unattended never falls back to the window: nobody
        // would close it, and the deployment tool would wait for ever.
        const bool unattended = std::any_of(switches.begin(), switches.end(),
                                            [](const Switch& s) { return s.kind != Kind::Auto; });
        if (unattended) return Invalid(switches, "nieznany argument \"" + *unknown + "\"");
        if (arguments.size() == 1) {
            result.mode = RunMode::ExitAtOnce;
            result.unknownArgument = *unknown;
        }
        return result;
    }
    std::optional<Kind> mode;
    std::optional<int> staleDays;
    for (const Switch& s : switches) {
        if (s.kind == Kind::Summary) {
            if (!s.hasValue || s.value.empty())
                return Invalid(switches, "przełącznik -SUMMARY wymaga folderu raportów: -SUMMARY=FOLDER");
            result.summaryFolder = s.value;
        }
        switch (s.kind) {
        case Kind::Out:
        case Kind::Expected: {
            const bool out = s.kind == Kind::Out;
            std::optional<std::string>& value = out ? result.summaryOut : result.expectedFile;
            if (!s.hasValue || s.value.empty())
                return Invalid(switches, out ? "przełącznik -OUT wymaga folderu: -OUT=FOLDER"
                                             : "przełącznik -EXPECTED wymaga pliku: -EXPECTED=PLIK");
            if (value) return Invalid(switches, out ? "przełącznik -OUT podano więcej niż raz"
                                                    : "przełącznik -EXPECTED podano więcej niż raz");
            value = s.value;
            break;
        }
        case Kind::LegacyClients:
            if (s.hasValue) return Invalid(switches, "przełącznik -LEGACYCLIENTS nie przyjmuje wartości");
            if (result.openToLegacyClients)
                return Invalid(switches, "przełącznik -LEGACYCLIENTS podano więcej niż raz");
            result.openToLegacyClients = true;
            break;
        case Kind::Stale:
            if (staleDays) return Invalid(switches, "przełącznik -STALE podano więcej niż raz");
            staleDays = StaleDays(s);
            if (!staleDays) return Invalid(switches, "przełącznik -STALE wymaga liczby dni od 1 do 3650: -STALE=DNI");
            break;
        case Kind::Log:
            if (!s.hasValue || s.value.empty()) return Invalid(switches, "przełącznik -LOG wymaga ścieżki: -LOG=ŚCIEŻKA");
            if (result.logPath) return Invalid(switches, "przełącznik -LOG podano więcej niż raz");
            result.logPath = s.value;
            break;
        case Kind::Silent:
            if (s.hasValue) return Invalid(switches, "przełącznik -SILENT nie przyjmuje wartości");
            [[fallthrough]];
        case Kind::Status:
            if (s.kind == Kind::Status && s.hasValue && s.value.empty())
                return Invalid(switches, "przełącznik -STATUS= wymaga ścieżki albo podaje się go bez znaku =");
            if (s.kind == Kind::Status && s.hasValue) result.statusPath = s.value;
            [[fallthrough]];
        default:
            if (mode) {
                if ((*mode == Kind::Silent && s.kind == Kind::Status) ||
                    (*mode == Kind::Status && s.kind == Kind::Silent))
                    return Invalid(switches, "przełączników -SILENT i -STATUS nie można użyć razem");
                return Invalid(switches, "podano więcej niż jeden tryb pracy (-AUTO, -SILENT, -STATUS, -SUMMARY)");
            }
            mode = s.kind;
        }
    }
    // The age limit belongs to the fleet's page and means nothing elsewhere.
    if (staleDays && mode != Kind::Summary)
        return Invalid(switches, "przełącznik -STALE działa tylko z -SUMMARY=FOLDER");
    if (result.summaryOut && mode != Kind::Summary)
        return Invalid(switches, "przełącznik -OUT działa tylko z -SUMMARY=FOLDER");
    if (result.expectedFile && mode != Kind::Summary)
        return Invalid(switches, "przełącznik -EXPECTED działa tylko z -SUMMARY=FOLDER");
    // Weakening the server's security is never a default: only the run that
    // answers every question by itself needs a switch to say yes to it.
    if (result.openToLegacyClients && mode != Kind::Silent)
        return Invalid(switches, "przełącznik -LEGACYCLIENTS działa tylko z -SILENT");
    if (staleDays) result.staleDays = *staleDays;
    if (!mode) result.mode = RunMode::Window;
    else if (*mode == Kind::Auto) result.mode = RunMode::Automatic;
    else if (*mode == Kind::Silent) result.mode = RunMode::Silent;
    else if (*mode == Kind::Summary) result.mode = RunMode::Summary;
    else result.mode = RunMode::Status;
    return result;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t at = 0;
    if (at < line.size() && line[at] == '"') {
        // The program's path: whatever stands up to the next quote.
        const std::size_t close = line.find('"', at + 1);
        at = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && !blank(line[at])) ++at;
    }
    std::vector<std::string> words;
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size()) return words;
    std::string word;
    int quotes = 0;             // quotes open: 1 inside a group; 2 just after its closing quote
    std::size_t backslashes = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (blank(c) && quotes == 0) {
            words.push_back(std::move(word));
            word.clear();
            backslashes = 0;
            while (at < line.size() && blank(line[at])) ++at;
            if (at == line.size()) return words;
        } else if (c == '\\') {
            word += c;
            ++backslashes;
            ++at;
        } else if (c == '"') {
            word.resize(word.size() - backslashes / 2);
            if (backslashes % 2 == 0) {
                ++quotes;
            } else {
                word.back() = '"';
            }
            backslashes = 0;
            ++at;
            for (; at < line.size() && line[at] == '"'; ++at)
                if (++quotes == 3) {
                    word += '"';
                    quotes = 0;
                }
            if (quotes == 2) quotes = 0;
        } else {
            word += c;
            backslashes = 0;
            ++at;
        }
    }
    words.push_back(std::move(word));
    return words;
}
