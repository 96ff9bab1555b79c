#include "common/finding_catalogue.h"

#include <iterator>

namespace {
using S = FindingSeverity;
constexpr FindingKind Kinds[] = {
    {"ClientLibraryNotLoaded", "Biblioteka klienta gds32.dll nie daje się załadować", S::Problem,
     "Zainstaluj Firebird (wersję \"Pełną\" lub \"Klient\") albo uruchom Ustawnik, by skopiował bibliotekę."},
    {"FirebirdNeededForClientLibrary", "Biblioteka klienta wymaga zainstalowanego Firebirda", S::Advice,
     "Zainstaluj serwer Firebird."},
    {"ClientLibraryOutsideSystemFolder", "Pominięto bibliotekę gds32.dll spoza katalogu systemowego", S::Information,
     "Usuń zbędną kopię gds32.dll z folderu programu, jeśli nie jest potrzebna."},
    {"InterBaseOnMultiProcessor", "InterBase działa na komputerze wieloprocesorowym", S::Problem,
     "Przełącz stanowisko na serwer Firebird (Ustawnik: Zatwierdź)."},
    {"ClientLibraryVersionMismatch", "Wersja gds32.dll różni się od wersji serwera", S::Problem,
     "Skopiuj bibliotekę klienta serwera do katalogu systemowego (Ustawnik: Kopiuj)."},
    {"BothServersRunning", "Działają jednocześnie InterBase i Firebird", S::Problem,
     "Wyłącz serwer InterBase (Ustawnik: Zatwierdź)."},
    {"StopInterBaseAdvice", "Porada: wyłączyć serwer InterBase", S::Advice, "Naciśnij Zatwierdź w Ustawniku."},
    {"FirebirdInstalledNotRunning", "Firebird zainstalowany, ale nie działa", S::Problem,
     "Uruchom usługę serwera Firebird (Ustawnik: Zatwierdź)."},
    {"FirebirdNotInstalled", "Firebird nie jest zainstalowany", S::Problem,
     "Zainstaluj Firebird (Ustawnik -SILENT instaluje go sam)."},
    {"InstallFullOrClient", "Porada: zainstalować wersję \"Pełną\" lub \"Klient\"", S::Advice,
     "Wybierz w instalatorze wersję \"Pełną\" lub \"Klient\"."},
    {"InstallWithDefaults", "Porada: na jednym komputerze instalować z ustawieniami domyślnymi", S::Advice,
     "Zainstaluj serwer z domyślnymi ustawieniami."},
    {"PortHeldByOtherProgram", "Port 3050 zajmuje inny program", S::Problem,
     "Zatrzymaj albo przenieś program, który zajmuje port 3050."},
    {"FirebirdNotListening", "Firebird działa, ale nie nasłuchuje na porcie 3050", S::Problem,
     "Sprawdź RemoteServicePort w firebird.conf i uruchom serwer ponownie."},
    {"FirebirdNotAnswering", "Serwer na porcie 3050 nie odpowiada", S::Problem,
     "Uruchom serwer ponownie; sprawdź, co przyjmuje połączenia na porcie 3050."},
    {"FirebirdRefusesOlderClients", "Firebird odrzuca klientów Firebird 2.5", S::Problem,
     "Ustaw WireCrypt = Enabled (i uwierzytelnianie Legacy_Auth) w firebird.conf i uruchom serwer ponownie."},
    {"UdfLibraryMissing", "Brak biblioteki UDF ib_udf.dll", S::Problem,
     "Zainstaluj ponownie serwer Firebird z bibliotekami UDF."},
    {"UdfLibrariesNotLoaded", "Serwer Firebird nie wczytuje bibliotek UDF", S::Problem,
     "Ustaw UdfAccess = Restrict UDF w firebird.conf i uruchom serwer ponownie."},
    {"ServerFolderWritableByUsers", "Folder serwera mogą zmieniać nie tylko administratorzy", S::Problem,
     "Zainstaluj serwer w folderze, który mogą zmieniać tylko administratorzy, albo odbierz innym kontom prawo "
     "zapisu."},
    {"FirebirdRunningAndConfigured", "Firebird działa i jest poprawnie skonfigurowany", S::Information, ""},
    {"NoFirebirdServer", "Brak serwera Firebird (tylko biblioteka klienta)", S::Problem,
     "Zainstaluj serwer Firebird albo pozostaw stanowisko jako klienta innego serwera."},
    {"CanWorkAsClient", "Porada: komputer może pracować jako klient", S::Advice, ""},
};
}  // namespace

const FindingKind* FindFindingKind(std::string_view code) {
    for (const FindingKind& kind : Kinds)
        if (kind.code == code) return &kind;
    return nullptr;
}

std::string_view SeverityName(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::Problem: return "problem";
    case FindingSeverity::Advice: return "porada";
    case FindingSeverity::Information: return "informacja";
    }
    return "problem";
}
