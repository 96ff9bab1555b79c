#include "diagnosis/diagnosis.h"

#include <algorithm>
#include <initializer_list>

#include "diagnosis/legacy_clients_finding.h"
#include "diagnosis/server_answer_finding.h"
#include "common/letter_case.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"

namespace {
constexpr const char* MismatchAdvice =
    " Programy mogą działać nieprawidłowo! Należy uaktualnić plik gds32.dll w katalogu C:\\Windows\\SYSTEM32\\";

bool Runs(const TcpListener& holder, const char* service) {
    return std::any_of(holder.services.begin(), holder.services.end(),
                       [&](const std::string& s) { return EqualIgnoringAsciiCase(s, service); });
}

bool IsExecutable(const TcpListener& holder, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return EqualIgnoringAsciiCase(holder.executable, n); });
}

// A process listening on IPv4 and IPv6 holds two sockets: one holder each.
std::vector<TcpListener> HoldersOf(const std::vector<TcpListener>& sockets) {
    std::vector<TcpListener> holders;
    for (const auto& s : sockets) {
        const bool seen = std::any_of(holders.begin(), holders.end(),
                                      [&](const TcpListener& h) { return h.processId == s.processId; });
        if (!seen) holders.push_back(s);
    }
    return holders;
}

// The server the discovery found: the process of its service when the service
// runs, else a server executable run by hand (the window has no process of
// its own to compare).
bool IsFoundFirebird(const TcpListener& holder, ServerRun firebird) {
    switch (firebird) {
    case ServerRun::Service:
        return Runs(holder, "FirebirdServerDefaultInstance");
    case ServerRun::Application:
        return holder.services.empty() && IsExecutable(holder, {"fbserver.exe", "fb_inet_server.exe", "firebird.exe"});
    case ServerRun::NotRunning:
        break;
    }
    return false;
}

bool IsInterBase(const TcpListener& holder) {
    return Runs(holder, "InterBaseServer") || (holder.services.empty() && IsExecutable(holder, {"ibserver.exe"}));
}

std::string Describe(const TcpListener& holder) {
    std::string text = holder.executable.empty() ? "nieznany program" : "program " + holder.executable;
    text += " (PID " + std::to_string(holder.processId);
    if (!holder.services.empty()) {
        text += holder.services.size() == 1 ? ", usługa " : ", usługi ";
        for (std::size_t i = 0; i < holder.services.size(); ++i) text += (i ? ", " : "") + holder.services[i];
    }
    return text + ")";
}

void AddPortFindings(const DiagnosisFacts& facts, std::vector<Finding>& findings) {
    // Like the firewall, a table that cannot be read is no finding.
    if (!facts.port3050.sockets) return;
    bool firebirdListens = false;
    for (const auto& holder : HoldersOf(*facts.port3050.sockets)) {
        // A socket of no process (Wine's server holds every listening socket
        // itself) cannot be told apart from the server's: nothing is said.
        if (holder.processId == 0 || IsFoundFirebird(holder, facts.firebird.run)) {
            firebirdListens = true;
        } else if (!IsInterBase(holder)) {
            findings.push_back(
                {FindingCode::PortHeldByOtherProgram, "Port 3050 jest zajęty przez " + Describe(holder) + "."});
        }
    }
    if (facts.firebird.run != ServerRun::NotRunning && !firebirdListens)
        findings.push_back(
            {FindingCode::FirebirdNotListening, "Serwer Firebird działa, ale nie nasłuchuje na porcie 3050."});
    if (facts.port3050.answer)
        if (auto finding = ServerAnswerFinding(*facts.port3050.answer)) findings.push_back(std::move(*finding));
}

bool Listed(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

const char* VerdictText(Verdict verdict) { return verdict == Verdict::Ok ? "OK" : "Problem z konfiguracją"; }

Verdict VerdictOf(const std::vector<Finding>& findings) {
    const bool actionCalledFor = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return KindOf(f.code).severity != FindingSeverity::Information;
    });
    return actionCalledFor ? Verdict::ConfigurationProblem : Verdict::Ok;
}

std::vector<std::string> Diagnosis::FindingTexts() const {
    std::vector<std::string> texts;
    for (const auto& f : findings) texts.push_back(f.text);
    return texts;
}

std::vector<std::string> Diagnosis::FindingCodeNames() const {
    std::vector<std::string> codes;
    for (const auto& f : findings) codes.push_back(FindingCodeName(f.code));
    return codes;
}

std::optional<bool> Diagnosis::ClientMatchesServer() const {
    if (facts.clientLibraryVersion.empty() || facts.firebird.version.empty()) return std::nullopt;
    return facts.clientLibraryVersion == facts.firebird.version;
}

std::string ClientMismatchText(const VersionPair& versions) {
    if (versions.server.empty() || versions.server == versions.library) return "";
    return "Wykryto niezgodność wersji serwera (" + versions.server + ") i biblioteki gds32.dll (" + versions.library +
           ")" + MismatchAdvice;
}

Diagnosis Decide(DiagnosisFacts facts) {
    Diagnosis d;
    auto& findings = d.findings;
    const auto add = [&](FindingCode code, std::string text) { findings.push_back({code, std::move(text)}); };
    const bool firebirdRuns = facts.firebird.run != ServerRun::NotRunning;
    const bool interbaseRuns = facts.interbase.run != ServerRun::NotRunning;
    const bool libraryLoads = facts.clientLibraryError.empty();

    if (!libraryLoads) {
        add(FindingCode::ClientLibraryNotLoaded, facts.clientLibraryError);
        if (!firebirdRuns) add(FindingCode::FirebirdNeededForClientLibrary, "Należy zainstalować serwer Firebird");
    }
    if (facts.clientLibraryElsewhere)
        add(FindingCode::ClientLibraryOutsideSystemFolder,
            "Pominięto bibliotekę gds32.dll spoza katalogu systemowego: " + *facts.clientLibraryElsewhere);
    if (interbaseRuns) {
        if (facts.multiProcessor)
            add(FindingCode::InterBaseOnMultiProcessor, "Na komputerze wieloprocesorowym/HT należy pracować na serwerze Firebird");
        if (facts.interbaseClient)
            if (auto text = ClientMismatchText(*facts.interbaseClient); !text.empty())
                add(FindingCode::ClientLibraryVersionMismatch, text);
    }
    if (firebirdRuns && facts.firebirdClient)
        if (auto text = ClientMismatchText(*facts.firebirdClient); !text.empty())
            add(FindingCode::ClientLibraryVersionMismatch, text);
    if (firebirdRuns && interbaseRuns) {
        add(FindingCode::BothServersRunning,
            "Aktualnie działają jednocześnie InterBase i Firebird. Może to być przyczyną złego działania programów.");
        add(FindingCode::StopInterBaseAdvice, "Naciśnij przycisk zatwierdź aby wyłączyć serwer Interbase.");
    }
    if (facts.firebirdRegistryFolderExists && !firebirdRuns)
        add(FindingCode::FirebirdInstalledNotRunning, "Serwer Firebird jest zainstalowany ale nie jest uruchomiony.");
    if (!facts.firebirdRegistryFolderExists && !libraryLoads) {
        add(FindingCode::FirebirdNotInstalled, "Aktualnie serwer Firebird nie jest zainstalowany.");
        add(FindingCode::InstallFullOrClient, "Należy zainstalować wersję \"Pełną\" lub \"Klient\".");
        add(FindingCode::InstallWithDefaults,
            "Jeśli pracujesz na jednym komputerze zainstaluj serwer z domyślnymi ustawieniami.");
    }
    if (facts.folderWriter)
        add(FindingCode::ServerFolderWritableByUsers, UntrustedFolderText(facts.folder, *facts.folderWriter));
    AddPortFindings(facts, findings);
    if (auto finding = LegacyClientsFinding(facts)) findings.push_back(std::move(*finding));
    d.findingsBeforeUdf = findings.size();

    if (facts.folderExists && !facts.udfRefusedBy.empty()) {
        // Libraries the server would never load are not written: the setting is what to change.
        add(FindingCode::UdfLibrariesNotLoaded,
            "Serwer Firebird nie wczytuje bibliotek UDF z katalogu " + facts.udfFolder + " (" + facts.udfRefusedBy +
                "), więc biblioteki ilva_udf.dll, welna_udf.dll i zbior.dll nie zostały "
                "zapisane. Aby programy mogły z nich korzystać, należy ustawić UdfAccess = Restrict UDF.");
    } else if (facts.folderExists) {
        for (const UdfPayload& p : {UdfPayload{"ilva_udf", "ilva_udf.dll"}, UdfPayload{"welna_udf", "welna_udf.dll"},
                                    UdfPayload{"zbior", "zbior.dll"}})
            if (Listed(facts.udfMissing, p.file.c_str())) d.udfToWrite.push_back(p);
        // The server's own library: reported, never written.
        if (Listed(facts.udfMissing, "ib_udf.dll"))
            add(FindingCode::UdfLibraryMissing, "Brak bibioteki UDF o nazwie ib_udf.dll");
    }

    // With nothing to fix or do, what remains to say depends on the server:
    // all is well where it runs; with the library alone, this is a client.
    if (VerdictOf(findings) == Verdict::Ok) {
        if (firebirdRuns) {
            add(FindingCode::FirebirdRunningAndConfigured,
                "Serwer Firebird jest uruchomiony i poprawnie skonfigurowany.");
        } else if (libraryLoads && !facts.firebirdRegistryFolderExists) {
            add(FindingCode::NoFirebirdServer, "Serwer Firebird nie jest zainstalowany.");
            add(FindingCode::CanWorkAsClient, "Komputer może pracować jako \"Klient\".");
        }
    }
    d.verdict = VerdictOf(findings);

    // Only where the folder field names something: an empty field is asked for elsewhere.
    if (!TrimChars(facts.folder, ControlCharsAndBlank()).empty()) {
        if (facts.folderExists) {
            if (!facts.classicServer && !facts.serverExecutableFound)
                d.pathMessage = PathMessage{"Brak pliku:\r" + WithTrailingBackslash(facts.folder) + "bin\\FBServer.EXE"};
        } else if (firebirdRuns) {
            d.pathMessage = PathMessage{
                "Domyślna ścieżka do katalogu serwera nie istnieje.\rZmień ścieżkę do katalogu serwera."};
        }
    }
    d.facts = std::move(facts);
    return d;
}
