#include "app/legacy_clients_opening.h"

#include <atomic>

#include "diagnosis/server_answer_watch.h"
#include "common/paths.h"
#include "platform/errors.h"
#include "server/firebird_conf.h"
#include "server/firebird_layout.h"

namespace {
constexpr const char* Failed = "Nie otwarto serwera Firebird dla aplikacji Firebird 2.5.\r";

std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

bool Running(ServiceManager& services, const std::string& name) {
    const auto status = services.QueryStatus(name);
    return status && status->state == ServiceState::Running;
}
}  // namespace

// The server reads firebird.conf only when it starts, so only a server its
// service manager can restart is changed; one run by hand is left to the
// administrator before the file is touched.
std::string LegacyClientsOpening::ServiceToRestart() {
    try {
        if (info_.FirebirdRunningAs() == ServerReader::RunningAs::Application)
            throw LegacyClientsOpeningFailed(
                std::string(Failed) +
                "Serwer działa jako aplikacja, nie jako usługa, więc program nie może uruchomić go ponownie z nowymi "
                "ustawieniami. Plik firebird.conf nie został zmieniony.");
        ServiceManager& services = platform_.services;
        const bool guardian = services.IsRegistered(FirebirdGuardianService);
        if (guardian && (Running(services, FirebirdGuardianService) || !Running(services, FirebirdServerService)))
            return FirebirdGuardianService;
        if (services.IsRegistered(FirebirdServerService)) return FirebirdServerService;
    } catch (const PlatformError& e) {
        throw LegacyClientsOpeningFailed(std::string(Failed) + e.what() + "\rPlik firebird.conf nie został zmieniony.");
    }
    throw LegacyClientsOpeningFailed(std::string(Failed) + "Serwer nie ma usługi " + FirebirdServerService +
                                     ", przez którą program mógłby uruchomić go ponownie z nowymi ustawieniami. "
                                     "Plik firebird.conf nie został zmieniony.");
}

void LegacyClientsOpening::Restart(const std::string& service) {
    const auto stopped = info_.StopServiceAndWaitForStatus(service);
    if (stopped && stopped->state != ServiceState::Stopped)
        throw PlatformError("Usługa " + service + " nie zatrzymała się.");
    std::optional<ServiceStatus> started;
    try {
        started = info_.StartServiceOrRaise(service);
    } catch (const PlatformError& e) {
        throw PlatformError("Nie można uruchomić usługi " + service + ": " + e.what());
    }
    if (!started || started->state != ServiceState::Running)
        throw PlatformError("Usługa " + service + " nie została uruchomiona.");
    if (service == FirebirdGuardianService) info_.WaitForFirebirdServerStart();
}

// A server that has just started may not listen yet: it is asked again
// until it answers whether a 2.5 client gets in, within the bound.
std::optional<ServerAnswer> LegacyClientsOpening::AnswerAfterRestart() {
    const std::uint64_t deadline = platform_.system.MonotonicMilliseconds() + AnswerWaitMs;
    std::optional<ServerAnswer> answer;
    for (;;) {
        answer = ask_();
        if (answer && answer->LetsLegacyClientsIn().has_value()) return answer;
        if (platform_.system.MonotonicMilliseconds() >= deadline) return answer;
        platform_.system.Pause(AnswerPauseMs);
        platform_.pump.ProcessMessages();
    }
}

std::string LegacyClientsOpening::PutBack(const std::string& path, const std::string& copy,
                                          const std::string& service) {
    std::string told;
    if (!copy.empty()) {
        try {
            fbconf::ConfEditor(platform_.files, platform_.session).Restore(path, copy);
            told = "\rPrzywrócono poprzednią treść pliku " + path + " z kopii " + copy + ".";
        } catch (const std::exception& e) {
            return "\rNie można przywrócić pliku " + path + " z kopii " + copy + ": " + e.what() +
                   "\rNależy przywrócić go ręcznie i uruchomić serwer ponownie.";
        }
    }
    try {
        Restart(service);
        told += "\rSerwer uruchomiono ponownie.";
    } catch (const std::exception& e) {
        told += "\rNie można uruchomić serwera ponownie: " + std::string(e.what());
    }
    return told;
}

LegacyClientsOpened LegacyClientsOpening::Open(const DiagnosisFacts& facts) {
    const FirebirdConfFacts& conf = facts.firebirdConf;
    if (conf.path.empty() || !conf.settings)
        throw LegacyClientsOpeningFailed(std::string(Failed) + "Nie odczytano pliku firebird.conf serwera" +
                                         (conf.error.empty() ? std::string(".") : ": " + conf.error));
    const std::string service = ServiceToRestart();
    fbconf::ConfEditor editor(platform_.files, platform_.session);

    LegacyClientsOpened opened;
    opened.confPath = conf.path;
    opened.major = conf.settings->major;
    std::vector<fbconf::Change> changes;
    try {
        // The file as it is now, not as the diagnosis read it: the
        // administrator may have changed it in between.
        changes = fbconf::ChangesForLegacyClients(fbconf::ReadSettings(editor.Read(conf.path), opened.major));
        if (!changes.empty()) opened.copyPath = editor.Apply(conf.path, changes);
    } catch (const PlatformError& e) {
        throw LegacyClientsOpeningFailed(std::string(Failed) + e.what());
    }
    for (const fbconf::Change& c : changes) opened.changedLines.push_back(fbconf::LineText(c));

    std::optional<ServerAnswer> answer;
    try {
        Restart(service);
        answer = AnswerAfterRestart();
    } catch (const PlatformError& e) {
        throw LegacyClientsOpeningFailed(std::string(Failed) + e.what() + PutBack(conf.path, opened.copyPath, service));
    }
    if (answer && answer->LetsLegacyClientsIn() == true) return opened;
    const std::string said = answer ? ServerAnswerText(*answer)
                                    : "brak odpowiedzi w ciągu " + std::to_string(AnswerWaitMs / 1000) + " s";
    throw LegacyClientsOpeningFailed(std::string(Failed) + "Po zmianie pliku " + conf.path +
                                     " i ponownym uruchomieniu serwer nadal nie przyjmuje klientów Firebird 2.5 "
                                     "(odpowiedź serwera: " + said + ")." +
                                     PutBack(conf.path, opened.copyPath, service));
}

LegacyClientsOpening::Asker LocalServerAsker(Platform& platform) {
    return [&platform]() -> std::optional<ServerAnswer> {
        const std::vector<TcpListener> sockets = platform.listeners.ListeningOn(3050);
        if (sockets.empty()) return std::nullopt;
        static const std::atomic<bool> never{false};
        return AskServer(platform.network, AddressToAsk(sockets), 3050, true, never);
    };
}

std::string LegacyClientsOpenedText(const LegacyClientsOpened& opened, const std::string& serverFolder) {
    std::string text = "Serwer Firebird przyjmuje teraz aplikacje dla Firebird 2.5.";
    if (!opened.changedLines.empty())
        text += "\rW pliku " + opened.confPath + " ustawiono: " + Joined(opened.changedLines) +
                ".\rPoprzednia treść pliku jest w kopii " + opened.copyPath + ".";
    text += "\rSerwer nie wymaga już szyfrowania połączeń i przyjmuje starszy sposób sprawdzania haseł.";
    if (opened.major >= 4) text += "\rZalecane także: DataTypeCompatibility = 2.5.";
    text += "\rAplikacje logują się jako użytkownik starszego menedżera użytkowników (Legacy_UserManager). Program "
            "nie tworzy użytkowników ani nie zapisuje haseł: użytkownika tworzy administrator programem \"" +
            WithTrailingBackslash(serverFolder) +
            "isql.exe\", połączonym z bazą danych jako SYSDBA, poleceniem:\rCREATE USER nazwa PASSWORD 'hasło' "
            "USING PLUGIN Legacy_UserManager;";
    return text;
}
