#include "summary/workstation_columns.h"

#include <algorithm>
#include <set>

#include "report/report_time.h"

namespace {
std::string Server(const ReportedServer& s, const char* absent) {
    std::string state;
    if (s.running)
        state = s.runningAs == "service" ? "działa jako usługa"
                : s.runningAs == "application" ? "działa jako aplikacja"
                                                : "działa";
    else
        state = s.installed ? "zatrzymany" : absent;
    return s.version.empty() ? state : s.version + ", " + state;
}

std::string ClientLibrary(const FleetReport& r) {
    std::string text = r.clientLibrary.version.empty() ? "brak wersji" : r.clientLibrary.version;
    if (r.clientLibrary.matchesServer) text += *r.clientLibrary.matchesServer ? ", zgodna z serwerem" : ", niezgodna z serwerem";
    if (!r.clientLibrary.error.empty()) text += "; " + r.clientLibrary.error;
    return text;
}

std::string Firewall(const FleetReport& r) {
    const std::string& s = r.firewall.state;
    std::string text = s == "on" ? "włączona" : s == "off" ? "wyłączona" : s == "unavailable" ? "niedostępna" : "nieznana";
    if (r.firewall.port3050Open) text += *r.firewall.port3050Open ? ", port 3050 otwarty" : ", port 3050 zablokowany";
    if (!r.firewall.error.empty()) text += "; " + r.firewall.error;
    return text;
}

// A process listening on IPv4 and IPv6 has two sockets: it is named once.
std::string Port3050(const FleetReport& r) {
    std::string text;
    if (!r.port3050.listeners) {
        text = "nie odczytano";
    } else if (r.port3050.listeners->empty()) {
        text = "nikt nie nasłuchuje";
    } else {
        std::vector<std::string> holders;
        std::set<std::string> seen;
        for (const ReportedListener& l : *r.port3050.listeners) {
            std::string holder = l.executable.empty() ? "proces nieznany" : l.executable;
            if (l.pid != 0) holder += " (PID " + std::to_string(l.pid) + ")";
            for (std::size_t i = 0; i < l.services.size(); ++i)
                holder += (i == 0 ? " [" : ", ") + l.services[i] + (i + 1 == l.services.size() ? "]" : "");
            if (seen.insert(holder).second) holders.push_back(std::move(holder));
        }
        for (std::size_t i = 0; i < holders.size(); ++i) text += (i ? ", " : "") + holders[i];
    }
    if (!r.port3050.error.empty()) text += "; " + r.port3050.error;
    return text;
}

std::string Days(std::int64_t seconds) {
    const std::int64_t days = (seconds < 0 ? -seconds : seconds) / 86400;
    return std::to_string(days) + (days == 1 ? " dzień" : " dni");
}

std::string Verdict(const FleetWorkstation& w) {
    const FleetReport& r = w.report;
    if (w.standing == Standing::Never) return "nigdy nie zgłosiło się";
    std::string text;
    if (r.verdict) text = *r.verdict;
    if (r.error) text += (text.empty() ? "Diagnoza nieudana: " : "; błąd: ") + *r.error;
    if (text.empty()) text = "Diagnoza nieudana";
    if (w.standing == Standing::Stale) text += w.ageSeconds ? " (nieaktualny)" : " (czas raportu nieznany)";
    if (w.standing == Standing::Clock && w.skewSeconds)
        text = "zegar stanowiska jest błędny: czas raportu o " + Days(*w.skewSeconds) +
               (*w.skewSeconds > 0 ? " później" : " wcześniej") +
               (r.fileUtc ? " niż zapis pliku" : " niż teraz") + " (raport: " + text + ")";
    return text;
}
}  // namespace

std::vector<std::string> WorkstationColumnNames() {
    return {"Stanowisko", "Raport", "Stan", "Firebird", "InterBase", "Biblioteka klienta", "Zapora", "Port 3050",
            "Ustalenia"};
}

std::string ChangeName(Change change) {
    switch (change) {
    case Change::New: return "nowe";
    case Change::BecameProblem: return "nowy problem";
    case Change::Fixed: return "naprawione";
    case Change::WentSilent: return "zamilkło";
    default: return "";
    }
}

WorkstationColumns ColumnsOf(const FleetWorkstation& w) {
    const FleetReport& r = w.report;
    WorkstationColumns c;
    c.computer = r.computer;
    if (!r.computerValid) c.nameNote = "to nie jest poprawna nazwa komputera";
    else if (!r.computerMatchesFile && !r.file.empty()) c.nameNote = "nazwa nie zgadza się z plikiem " + r.file;
    c.standing = StandingName(w.standing);
    c.change = ChangeName(w.change);
    for (const ReportedFinding& f : r.findings)
        if (!f.code.empty()) c.codes += (c.codes.empty() ? "" : " ") + f.code;
    c.cuts = r.cuts;
    if (w.standing == Standing::Never) {
        c.age = "brak raportu";
        c.verdict = Verdict(w);
        return c;
    }
    if (r.utc) c.utcTime = IsoUtcTime(*r.utc);
    if (w.ageSeconds) c.ageHours = *w.ageSeconds / 3600;
    c.age = w.ageSeconds ? AgeText(*w.ageSeconds) : "czas nieznany";
    c.time = r.time;
    c.verdict = Verdict(w);
    c.firebird = Server(r.firebird, "nie zainstalowany");
    c.interbase = r.interbase.installed || r.interbase.running ? Server(r.interbase, "") : "";
    c.clientLibrary = ClientLibrary(r);
    c.clientMismatch = r.clientLibrary.matchesServer == false;
    c.firewall = Firewall(r);
    c.port3050 = Port3050(r);
    for (const ReportedFinding& f : r.findings) c.findings.push_back(f.text);
    for (const std::string& m : r.messages) c.findings.push_back("Komunikat: " + m);
    return c;
}

std::string StandingName(Standing standing) {
    switch (standing) {
    case Standing::Problem: return "z problemem";
    case Standing::Failed: return "diagnoza nieudana";
    case Standing::Clock: return "zegar stanowiska jest błędny";
    case Standing::Stale: return "nieaktualne";
    case Standing::Never: return "nigdy nie zgłosiło się";
    default: return "OK";
    }
}
