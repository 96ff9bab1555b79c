#include "diagnosis/legacy_clients_finding.h"

#include "diagnosis/firebird_conf_facts.h"

namespace {

int Generation(const DiagnosisFacts& facts) {
    const auto& answer = facts.port3050.answer;
    if (answer && answer->currentVersion >= 20) return 6;
    if (answer && answer->currentVersion >= 18) return 5;
    if (answer && answer->currentVersion >= 16) return 4;
    if (answer && answer->currentVersion >= 13) return 3;
    if (facts.firebirdConf.settings) return facts.firebirdConf.settings->major;
    return 3;
}

// The server told: refused at the first exchange, or its login is closed to them.
bool ServerRefuses(const ServerAnswer& a) {
    return a.kind == ServerAnswer::Kind::RefusesLegacyClients ||
           (a.kind == ServerAnswer::Kind::Firebird3OrNewer && a.legacyLogin == false);
}

bool SpeaksCurrent(const ServerAnswer& a) {
    return a.kind == ServerAnswer::Kind::Firebird3OrNewer ||
           (a.kind == ServerAnswer::Kind::RefusesLegacyClients && a.requiresWireCrypt);
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

}  // namespace

std::string LegacyClientsServerName(const DiagnosisFacts& facts) {
    const auto& answer = facts.port3050.answer;
    const std::string told = answer ? answer->Generation() : std::string();
    if (!told.empty() && answer->currentVersion >= 13) return told;
    const std::string& version = facts.firebirdConf.version;
    const std::size_t first = version.find('.');
    const std::size_t second = first == std::string::npos ? first : version.find('.', first + 1);
    if (first != std::string::npos && first > 0)
        return "Firebird " + version.substr(0, second == std::string::npos ? version.size() : second);
    if (!told.empty()) return told;
    return "Firebird " + std::to_string(SettingsForLegacyClients(facts).major) + ".0";
}

fbconf::Settings SettingsForLegacyClients(const DiagnosisFacts& facts) {
    if (facts.firebirdConf.settings) return *facts.firebirdConf.settings;
    return fbconf::ReadSettings("", Generation(facts));
}

bool LegacyClientsLockedOut(const DiagnosisFacts& facts) {
    const auto& answer = facts.port3050.answer;
    if (answer) {
        if (answer->LetsLegacyClientsIn() == true) return false;
        if (ServerRefuses(*answer)) return true;
    }
    const auto& s = facts.firebirdConf.settings;
    return s && (s->RequiresWireCrypt() || !s->AllowsLegacyLogin());
}

std::optional<Finding> LegacyClientsFinding(const DiagnosisFacts& facts) {
    const auto& answer = facts.port3050.answer;
    // A refusal by something that is no server of 3.0 or later, with its
    // own words, and no file to go by: said as it was said.
    if (answer && answer->kind == ServerAnswer::Kind::RefusesLegacyClients && !SpeaksCurrent(*answer) &&
        !facts.firebirdConf.settings)
        return Finding{FindingCode::FirebirdRefusesOlderClients,
                       "Serwer Firebird odrzuca klientów Firebird 2.5" +
                           (answer->reason.empty() ? std::string() : " (" + answer->reason + ")") + "."};
    if (!LegacyClientsLockedOut(facts)) return std::nullopt;

    const fbconf::Settings settings = SettingsForLegacyClients(facts);
    const bool wireCrypt = (answer && answer->requiresWireCrypt) || settings.RequiresWireCrypt();
    const bool login = (answer && answer->legacyLogin == false) || !settings.AllowsLegacyLogin();
    std::vector<std::string> reasons;
    if (wireCrypt) reasons.push_back("wymaga szyfrowania połączeń, którego klient 2.5 nie obsługuje");
    if (login) reasons.push_back("nie przyjmuje ich logowania (brak Legacy_Auth w AuthServer)");
    std::vector<std::string> lines;
    for (const fbconf::Change& c : fbconf::ChangesForLegacyClients(settings)) lines.push_back(fbconf::LineText(c));
    // The server's answer outranks a file it may not have read yet.
    if (wireCrypt && !settings.RequiresWireCrypt()) lines.insert(lines.begin(), "WireCrypt = Enabled");

    const std::string generation = LegacyClientsServerName(facts);
    const std::string file = facts.firebirdConf.path.empty() ? "firebird.conf" : facts.firebirdConf.path;
    std::string text = "Aplikacje dla Firebird 2.5 nie połączą się z serwerem " + generation + ": serwer " +
                       Joined(reasons, " i ") + ". W pliku " + file + " ustaw: " + Joined(lines, "; ") + ".";
    if (settings.major >= 4 && !(settings.dataTypeCompatibility && settings.dataTypeCompatibility->value == "2.5"))
        text += " Zalecane także: DataTypeCompatibility = 2.5.";
    text += " Następnie uruchom serwer ponownie.";
    if (answer && answer->kind == ServerAnswer::Kind::RefusesLegacyClients && !answer->reason.empty())
        text += " Odpowiedź serwera: " + answer->reason + ".";
    return Finding{FindingCode::FirebirdRefusesOlderClients, text};
}
