#include "summary/workstation_columns.h"

#include <algorithm>

#include "summary/report_time.h"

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
        for (const ReportedListener& l : *r.port3050.listeners) {
            std::string holder = l.executable.empty() ? "proces nieznany" : l.executable;
            if (l.pid != 0) holder += " (PID " + std::to_string(l.pid) + ")";
            for (std::size_t i = 0; i < l.services.size(); ++i)
                holder += (i == 0 ? " [" : ", ") + l.services[i] + (i + 1 == l.services.size() ? "]" : "");
            if (std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
        }
        for (std::size_t i = 0; i < holders.size(); ++i) text += (i ? ", " : "") + holders[i];
    }
    if (!r.port3050.error.empty()) text += "; " + r.port3050.error;
    return text;
}

std::string Verdict(const FleetWorkstation& w) {
    const FleetReport& r = w.report;
    std::string text;
    if (r.verdict) text = *r.verdict;
    if (r.error) text += (text.empty() ? "Diagnoza nieudana: " : "; błąd: ") + *r.error;
    if (text.empty()) text = "Diagnoza nieudana";
    if (w.standing == Standing::Stale) text += w.ageSeconds ? " (nieaktualny)" : " (czas raportu nieznany)";
    return text;
}
}  // namespace

std::vector<std::string> WorkstationColumnNames() {
    return {"Stanowisko", "Raport", "Stan", "Firebird", "InterBase", "Biblioteka klienta", "Zapora", "Port 3050",
            "Ustalenia"};
}

WorkstationColumns ColumnsOf(const FleetWorkstation& w) {
    const FleetReport& r = w.report;
    WorkstationColumns c;
    c.computer = r.computer;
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
    case Standing::Stale: return "nieaktualne";
    default: return "OK";
    }
}
