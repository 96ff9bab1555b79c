#pragma once
#include <cstddef>
#include <iterator>
#include <string_view>

// Every kind of finding a diagnosis can make, in one table: its stable name
// (the one the reports carry: the Polish text may be reworded, the name
// stays), one fixed title however the text of a finding is worded and whatever
// details of one machine it holds, how grave it is, and what fixes it. The
// verdict follows from the severities, and the fleet's page ranks the findings
// of many reports by this table, so the two never disagree. A new kind of
// finding is a code and its row here, and the rule in Decide that finds it.
//
// Only standard headers here: the fleet's page reads this table too, and
// nothing else of the diagnosis.

enum class FindingCode {
    ClientLibraryNotLoaded,
    FirebirdNeededForClientLibrary,
    ClientLibraryOutsideSystemFolder,
    InterBaseOnMultiProcessor,
    ClientLibraryVersionMismatch,
    BothServersRunning,
    StopInterBaseAdvice,
    FirebirdInstalledNotRunning,
    FirebirdNotInstalled,
    InstallFullOrClient,
    InstallWithDefaults,
    PortHeldByOtherProgram,
    FirebirdNotListening,
    FirebirdNotAnswering,
    FirebirdRefusesOlderClients,
    UdfLibraryMissing,
    UdfLibrariesNotLoaded,
    FirebirdRunningAndConfigured,
    NoFirebirdServer,
    CanWorkAsClient,
    ServerFolderWritableByUsers,
};

enum class FindingSeverity {
    Problem,      // the machine does not work as it should until it is fixed
    Advice,       // a step to take: what to do rather than what is wrong; the workstation is not OK until it is taken
    Information,  // a fact worth knowing; nothing is wrong, and the verdict stays OK
};

struct FindingKind {
    FindingCode code;
    std::string_view name;
    std::string_view title;
    FindingSeverity severity;
    std::string_view action;  // empty: nothing to do
};

// In the order of the codes: a row's place is its code.
inline constexpr FindingKind FindingTable[] = {
    {FindingCode::ClientLibraryNotLoaded, "ClientLibraryNotLoaded",
     "Biblioteka klienta gds32.dll nie daje się załadować", FindingSeverity::Problem,
     "Zainstaluj Firebird (wersję \"Pełną\" lub \"Klient\") albo uruchom Ustawnik, by skopiował bibliotekę."},
    {FindingCode::FirebirdNeededForClientLibrary, "FirebirdNeededForClientLibrary",
     "Biblioteka klienta wymaga zainstalowanego Firebirda", FindingSeverity::Advice, "Zainstaluj serwer Firebird."},
    {FindingCode::ClientLibraryOutsideSystemFolder, "ClientLibraryOutsideSystemFolder",
     "Pominięto bibliotekę gds32.dll spoza katalogu systemowego", FindingSeverity::Advice,
     "Usuń zbędną kopię gds32.dll z folderu programu, jeśli nie jest potrzebna."},
    {FindingCode::InterBaseOnMultiProcessor, "InterBaseOnMultiProcessor",
     "InterBase działa na komputerze wieloprocesorowym", FindingSeverity::Problem,
     "Przełącz stanowisko na serwer Firebird (Ustawnik: Zatwierdź)."},
    {FindingCode::ClientLibraryVersionMismatch, "ClientLibraryVersionMismatch",
     "Wersja gds32.dll różni się od wersji serwera", FindingSeverity::Problem,
     "Skopiuj bibliotekę klienta serwera do katalogu systemowego (Ustawnik: Kopiuj)."},
    {FindingCode::BothServersRunning, "BothServersRunning", "Działają jednocześnie InterBase i Firebird",
     FindingSeverity::Problem, "Wyłącz serwer InterBase (Ustawnik: Zatwierdź)."},
    {FindingCode::StopInterBaseAdvice, "StopInterBaseAdvice", "Porada: wyłączyć serwer InterBase",
     FindingSeverity::Advice, "Naciśnij Zatwierdź w Ustawniku."},
    {FindingCode::FirebirdInstalledNotRunning, "FirebirdInstalledNotRunning", "Firebird zainstalowany, ale nie działa",
     FindingSeverity::Problem, "Uruchom usługę serwera Firebird (Ustawnik: Zatwierdź)."},
    {FindingCode::FirebirdNotInstalled, "FirebirdNotInstalled", "Firebird nie jest zainstalowany",
     FindingSeverity::Problem, "Zainstaluj Firebird (Ustawnik -SILENT instaluje go sam)."},
    {FindingCode::InstallFullOrClient, "InstallFullOrClient", "Porada: zainstalować wersję \"Pełną\" lub \"Klient\"",
     FindingSeverity::Advice, "Wybierz w instalatorze wersję \"Pełną\" lub \"Klient\"."},
    {FindingCode::InstallWithDefaults, "InstallWithDefaults",
     "Porada: na jednym komputerze instalować z ustawieniami domyślnymi", FindingSeverity::Advice,
     "Zainstaluj serwer z domyślnymi ustawieniami."},
    {FindingCode::PortHeldByOtherProgram, "PortHeldByOtherProgram", "Port 3050 zajmuje inny program",
     FindingSeverity::Problem, "Zatrzymaj albo przenieś program, który zajmuje port 3050."},
    {FindingCode::FirebirdNotListening, "FirebirdNotListening", "Firebird działa, ale nie nasłuchuje na porcie 3050",
     FindingSeverity::Problem, "Sprawdź RemoteServicePort w firebird.conf i uruchom serwer ponownie."},
    {FindingCode::FirebirdNotAnswering, "FirebirdNotAnswering", "Serwer na porcie 3050 nie odpowiada",
     FindingSeverity::Problem, "Uruchom serwer ponownie; sprawdź, co przyjmuje połączenia na porcie 3050."},
    {FindingCode::FirebirdRefusesOlderClients, "FirebirdRefusesOlderClients", "Firebird odrzuca klientów Firebird 2.5",
     FindingSeverity::Problem,
     "Ustaw WireCrypt = Enabled (i uwierzytelnianie Legacy_Auth) w firebird.conf i uruchom serwer ponownie."},
    {FindingCode::UdfLibraryMissing, "UdfLibraryMissing", "Brak biblioteki UDF ib_udf.dll", FindingSeverity::Problem,
     "Zainstaluj ponownie serwer Firebird z bibliotekami UDF."},
    {FindingCode::UdfLibrariesNotLoaded, "UdfLibrariesNotLoaded", "Serwer Firebird nie wczytuje bibliotek UDF",
     FindingSeverity::Problem, "Ustaw UdfAccess = Restrict UDF w firebird.conf i uruchom serwer ponownie."},
    {FindingCode::FirebirdRunningAndConfigured, "FirebirdRunningAndConfigured",
     "Firebird działa i jest poprawnie skonfigurowany", FindingSeverity::Information, ""},
    {FindingCode::NoFirebirdServer, "NoFirebirdServer", "Brak serwera Firebird (tylko biblioteka klienta)",
     FindingSeverity::Problem, "Zainstaluj serwer Firebird albo pozostaw stanowisko jako klienta innego serwera."},
    {FindingCode::CanWorkAsClient, "CanWorkAsClient", "Porada: komputer może pracować jako klient",
     FindingSeverity::Advice, ""},
    {FindingCode::ServerFolderWritableByUsers, "ServerFolderWritableByUsers",
     "Folder serwera mogą zmieniać nie tylko administratorzy", FindingSeverity::Problem,
     "Zainstaluj serwer w folderze, który mogą zmieniać tylko administratorzy, albo odbierz innym kontom prawo "
     "zapisu."},
};

namespace finding_table_detail {
constexpr bool EveryCodeInItsPlace() {
    for (std::size_t i = 0; i < std::size(FindingTable); ++i)
        if (static_cast<std::size_t>(FindingTable[i].code) != i) return false;
    return true;
}
}  // namespace finding_table_detail
static_assert(finding_table_detail::EveryCodeInItsPlace(), "a row of FindingTable is out of the codes' order");
// The last code, named once more: the table has as many rows as there are codes.
static_assert(std::size(FindingTable) == static_cast<std::size_t>(FindingCode::ServerFolderWritableByUsers) + 1,
              "FindingTable needs one row per code; name here the code that is last");

constexpr const FindingKind& KindOf(FindingCode code) { return FindingTable[static_cast<std::size_t>(code)]; }

// The name the reports carry; "Unknown" for a value that is no code.
constexpr const char* FindingCodeName(FindingCode code) {
    const auto i = static_cast<std::size_t>(code);
    return i < std::size(FindingTable) ? FindingTable[i].name.data() : "Unknown";
}

// The kind of a name from a report; nullptr for a name this program does not
// know (a newer program wrote the report).
constexpr const FindingKind* FindFindingKind(std::string_view name) {
    for (const FindingKind& kind : FindingTable)
        if (kind.name == name) return &kind;
    return nullptr;
}

// "problem", "porada", "informacja".
constexpr std::string_view SeverityName(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::Problem: return "problem";
    case FindingSeverity::Advice: return "porada";
    case FindingSeverity::Information: return "informacja";
    }
    return "problem";
}
