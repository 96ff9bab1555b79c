#include <gtest/gtest.h>

#include "runs/action_log.h"
#include "runs/program_run.h"
#include "app/uMain.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;
const std::string DefaultLog = "C:\\ProgramData\\Ustawnik\\Ustawnik.log";

TEST(ActionLog, LinesCarryTimePidModeAndOneLineEvent) {
    SimulatedSession s;
    ActionLog log(s, s, "SILENT", std::nullopt);
    log.Write("Komunikat \"Uwaga\": \"a\rb\"");
    EXPECT_EQ(s.protectedFolders, std::set<std::string>{"C:\\ProgramData\\Ustawnik"});
    EXPECT_EQ(s.LogLines(DefaultLog),
              Lines{"2026-12-16T10:30:05.042+01:00 4242 SILENT Komunikat \"Uwaga\": \"a\\rb\""});
}

TEST(ActionLog, IsoTimesWithTheirOffsets) {
    struct Case {
        LocalTime time;
        bool ms;
        const char* text;
    } cases[] = {
        {{2026, 1, 2, 3, 4, 5, 6, 0}, true, "2026-01-02T03:04:05.006+00:00"},
        {{2026, 7, 1, 23, 59, 59, 999, 120}, true, "2026-07-01T23:59:59.999+02:00"},
        {{2026, 7, 1, 8, 0, 0, 0, -330}, false, "2026-07-01T08:00:00-05:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsoLocalTime(c.time, c.ms), c.text);
}

TEST(ActionLog, AGivenPathIsUsedAsItIsWithoutMakingAFolder) {
    SimulatedSession s;
    ActionLog log(s, s, "AUTO", std::string("D:\\Logi\\stacja.log"));
    log.Write("x");
    EXPECT_TRUE(s.protectedFolders.empty());
    EXPECT_EQ(s.LogLines("D:\\Logi\\stacja.log").size(), 1u);
}

TEST(ActionLog, AtOneMegabyteTheLogMovesAsideKeepingOneOlderFile) {
    SimulatedSession s;
    ActionLog log(s, s, "OKNO", std::nullopt);
    log.Write("pierwszy");
    const std::string older = "C:\\ProgramData\\Ustawnik\\Ustawnik.1.log";
    s.logFiles[older] = "najstarszy\r\n";
    s.logFiles[DefaultLog] = std::string(ActionLog::RotateAtBytes - 20, 'x') + "\r\n";
    log.Write("mieści się");  // 18 bytes of prefix alone would not fit: moves aside
    EXPECT_EQ(s.rotations, Lines{DefaultLog + " -> " + older});
    EXPECT_EQ(s.logFiles[older].size(), ActionLog::RotateAtBytes - 18);
    ASSERT_EQ(s.LogLines(DefaultLog).size(), 1u);
    EXPECT_NE(s.LogLines(DefaultLog)[0].find("mieści się"), std::string::npos);

    s.logFiles[DefaultLog] = "krótki\r\n";
    log.Write("dalej");
    EXPECT_EQ(s.rotations.size(), 1u);
    EXPECT_EQ(s.LogLines(DefaultLog).size(), 2u);
    EXPECT_EQ(ActionLog::OlderName("D:\\a.b\\log"), "D:\\a.b\\log.1");
}

TEST(ActionLog, ALogThatCannotBeMovedAsideStillReceivesTheLine) {
    SimulatedSession s;
    ActionLog log(s, s, "OKNO", std::string("C:\\x.log"));
    s.logFiles["C:\\x.log"] = std::string(ActionLog::RotateAtBytes, 'x');
    s.logFiles.erase("C:\\x.log");  // gone between the size and the move: Rotate raises
    log.Write("a");
    EXPECT_EQ(s.LogLines("C:\\x.log").size(), 1u);
}

TEST(ActionLog, AFolderThatCannotBeMadeSafeStopsTheLogNotTheProgram) {
    SimulatedSession s;
    s.logStorageError = "Folder jest dowiązaniem.";
    ActionLog log(s, s, "OKNO", std::nullopt);
    log.Write("a");
    s.logStorageError.reset();
    log.Write("b");  // never into a folder that failed its check once
    EXPECT_TRUE(s.logFiles.empty());
    EXPECT_TRUE(log.Path().empty());
}

// Two copies find the log full at once: the one that waited for the lock
// finds it already moved aside and leaves the older log as the first made it.
TEST(ActionLog, TwoCopiesNeverLoseTheOlderLog) {
    SimulatedSession s;
    ActionLog log(s, s, "SILENT", std::nullopt);
    log.Write("pierwszy");
    const std::string older = "C:\\ProgramData\\Ustawnik\\Ustawnik.1.log";
    const std::string full = std::string(ActionLog::RotateAtBytes, 'x');
    s.logFiles[DefaultLog] = full;
    s.onLockTaken = [&](const std::string& name) {
        EXPECT_EQ(name, ActionLog::LogLockName);
        s.Rotate(DefaultLog, older);  // the other copy, while this one waited
        s.logFiles[DefaultLog] = "drugiej kopii\r\n";
    };
    log.Write("ta kopia");
    EXPECT_EQ(s.logFiles[older], full);
    EXPECT_EQ(s.rotations.size(), 1u);
    EXPECT_EQ(s.LogLines(DefaultLog).size(), 2u);

    // A lock that stays held: the log grows rather than being moved blindly.
    s.onLockTaken = nullptr;
    s.logFiles[DefaultLog] = full;
    s.locksHeldElsewhere.insert(ActionLog::LogLockName);
    log.Write("trzymana");
    EXPECT_EQ(s.rotations.size(), 1u);
    EXPECT_GT(s.logFiles[DefaultLog].size(), full.size());
}

// A run without the administrators' rights: its lines go to its temporary
// folder, the first saying why, so that its 740 can be found.
TEST(ActionLog, AFolderForAdministratorsOnlySendsTheLinesToTheTemporaryFolder) {
    SimulatedSession s;
    s.refusedFolders.insert("C:\\ProgramData\\Ustawnik");
    ActionLog log(s, s, "SILENT", std::nullopt);
    log.Write("Start");
    log.Write("Koniec, kod wyjścia 740");
    const std::string fallback = s.temporaryFolder + "\\Ustawnik.log";
    EXPECT_EQ(log.Path(), fallback);
    const Lines lines = s.LogLines(fallback);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "2026-12-16T10:30:05.042+01:00 4242 SILENT Nie można pisać do dziennika " + DefaultLog +
                  ": Odmowa dostępu.; dziennik tego uruchomienia jest tutaj");
    EXPECT_EQ(lines[1], "2026-12-16T10:30:05.042+01:00 4242 SILENT Start");
    EXPECT_EQ(lines[2], "2026-12-16T10:30:05.042+01:00 4242 SILENT Koniec, kod wyjścia 740");
    EXPECT_EQ(s.logFiles.count(DefaultLog), 0u);

    // A path given with -LOG= that cannot be written falls back the same way.
    SimulatedSession given;
    given.refusedAppends.insert("\\\\serwer\\logi\\a.log");
    ActionLog other(given, given, "STATUS", std::string("\\\\serwer\\logi\\a.log"));
    other.Write("x");
    EXPECT_EQ(given.LogLines(given.temporaryFolder + "\\Ustawnik.log").size(), 2u);
}

// SYSTEM on a Windows without a temporary folder of its own: no file a user
// could have planted takes its lines; the system's event log does, the
// first saying why.
TEST(ActionLog, WhereNoFileCanTakeTheLinesTheSystemsEventLogDoes) {
    SimulatedSession s;
    s.refusedFolders.insert("C:\\ProgramData\\Ustawnik");
    s.temporaryFolderError = "Brak folderu \"C:\\Windows\\SystemTemp\", do którego pisać może tylko konto SYSTEM.";
    ActionLog log(s, s, "SILENT", std::nullopt);
    log.Write("Start");
    log.Write("Koniec, kod wyjścia 1");
    EXPECT_TRUE(log.Path().empty());
    const Lines expected = {
        "2026-12-16T10:30:05.042+01:00 4242 SILENT Nie można pisać do dziennika " + DefaultLog +
            ": Odmowa dostępu.; Brak folderu \"C:\\Windows\\SystemTemp\", do którego pisać może tylko konto "
            "SYSTEM.; dziennik tego uruchomienia jest w dzienniku zdarzeń Windows",
        "2026-12-16T10:30:05.042+01:00 4242 SILENT Start",
        "2026-12-16T10:30:05.042+01:00 4242 SILENT Koniec, kod wyjścia 1",
    };
    EXPECT_EQ(s.systemEvents, expected);
    for (const auto& [path, contents] : s.logFiles) ADD_FAILURE() << "a file was written: " << path;

    // Not even the event log: the lines are lost, the run goes on.
    SimulatedSession none;
    none.refusedFolders.insert("C:\\ProgramData\\Ustawnik");
    none.temporaryFolderError = "brak";
    none.systemEventError = "Odmowa dostępu.";
    ActionLog lost(none, none, "SILENT", std::nullopt);
    lost.Write("Start");
    lost.Write("Koniec");
    EXPECT_TRUE(none.systemEvents.empty());
    EXPECT_TRUE(none.logFiles.empty());
}

// A whole switch, as the administrator reads it afterwards.
TEST(ActionLog, TheLinesOfAWholeSilentSwitchInOrder) {
    SimulatedWindows w;
    InterBaseRunsFirebirdInstalled(w);
    Platform p = w.platform();
    const int exitCode = RunCommandLine({"-SILENT"}, p, [](TfrmMain&) { return -1; });
    EXPECT_EQ(exitCode, 0);
    Lines events;
    for (const std::string& line : w.session.LogLines(DefaultLog)) {
        EXPECT_EQ(line.rfind("2026-12-16T10:30:05.042+01:00 4242 SILENT ", 0), 0u) << line;
        events.push_back(line.substr(std::string("2026-12-16T10:30:05.042+01:00 4242 SILENT ").size()));
    }
    const std::string fb = FirebirdDir + "\\";
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "Start: wersja 1.0.0.2, użytkownik FIRMA\\admin, uprawnienia administratora: tak");
    EXPECT_EQ(events.back(), "Koniec, kod wyjścia 0");
    // The steps, in the order the switch takes them.
    const Lines steps = {
        "Pierwsza diagnoza: Problem z konfiguracją; opis: ",
        "Komunikat \"Pytanie\": \"Na komputerze wykryto działający serwer Interbase.",
        "Komunikat \"Uwaga\": \"Upewnij się, że żaden program nie korzysta z serwera Interbase.",
        "Zatrzymanie usługi InterBaseGuardian: powiodło się",
        "Zatrzymanie usługi InterBaseServer: powiodło się",
        "Zatrzymanie usługi FirebirdGuardianDefaultInstance: nie powiodło się",
        "Zatrzymanie usługi FirebirdServerDefaultInstance: nie powiodło się",
        "Usunięcie usługi InterBaseGuardian: powiodło się",
        "Usunięcie usługi InterBaseServer: powiodło się",
        "Usunięcie usługi FirebirdGuardianDefaultInstance: nie powiodło się",
        "Usunięcie usługi FirebirdServerDefaultInstance: nie powiodło się",
        "Utworzenie usługi FirebirdGuardianDefaultInstance (\"" + fb + "Bin\\FBGuard.EXE\" -s, start 2): powiodło się",
        "Utworzenie usługi FirebirdServerDefaultInstance (\"" + fb + "Bin\\FBServer.EXE\" -s -g, start 3): powiodło się",
        "Uruchomienie usługi FirebirdGuardianDefaultInstance: powiodło się",
        "Komunikat \"Informacja\": \"Aktywny serwer został zmieniony\", odpowiedź: OK",
        "Przeniesienie folderu " + InterBaseDir + " do " + InterBaseDir + "_: powiodło się",
        "Kopiowanie pliku " + fb + "bin\\fbclient.dll do ",
        "Zmiana werdyktu diagnozy: OK",
        "Ostatnia diagnoza: OK",
        "Koniec, kod wyjścia 0",
    };
    std::size_t at = 0;
    for (const std::string& step : steps) {
        while (at < events.size() && events[at].rfind(step, 0) != 0) ++at;
        EXPECT_LT(at, events.size()) << "missing or out of order: " << step;
        if (at == events.size()) break;
    }
}

// Whatever the log's trouble, the run does the same work and ends the same.
TEST(ActionLog, ALogThatCannotBeWrittenChangesNothingTheProgramDoes) {
    const auto run = [](bool brokenLog, SimulatedWindows& w) {
        InterBaseRunsFirebirdInstalled(w);
        if (brokenLog) w.session.logStorageError = "Odmowa dostępu.";
        Platform p = w.platform();
        return RunCommandLine({"-SILENT"}, p, [](TfrmMain&) { return -1; });
    };
    SimulatedWindows good, broken;
    EXPECT_EQ(run(false, good), run(true, broken));
    EXPECT_EQ(good.calls, broken.calls);
    EXPECT_TRUE(broken.session.logFiles.empty());
    SimulatedWindows refused;
    refused.session.refusedAppends.insert(DefaultLog);
    EXPECT_EQ(run(false, refused), 0);
    EXPECT_EQ(good.calls, refused.calls);
}
}  // namespace
