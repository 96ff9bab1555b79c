#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "runs/program_run.h"
#include "runs/silent_installer.h"
#include "runs/silent_platform.h"
#include "app/uMain.h"
#include "view/questions.h"
#include "tests/support/sha256.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;
const std::string DefaultLog = "C:\\ProgramData\\Ustawnik\\Ustawnik.log";
const std::string SetupLog = "C:\\ProgramData\\Ustawnik\\instalator.log";
const std::string InAdmin = "C:\\ProgramData\\Ustawnik\\instalator\\firebird-2.5.1.exe";
const std::string SilentSwitches =
    "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /COPYFBCLIENT /LOG=C:\\ProgramData\\Ustawnik\\instalator.log";
const std::vector<std::uint8_t> Installer(300, 0x5A);

// The maker's installer in the current folder, and the build knowing its digest.
void InstallerInCurrentFolder(SimulatedWindows& w) { w.AddFileInFolders("firebird-2.5.1.exe", Installer); }
void KnowsTheInstaller(TfrmMain& f) { f.Installer().InstallerSha256 = Sha256Hex(Installer); }

int RunSilent(SimulatedWindows& w, const std::function<void(TfrmMain&)>& onForm = {}) {
    Platform p = w.platform();
    return RunCommandLine({"-SILENT"}, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); }, onForm);
}

// The CD question as the log records it, up to its answer.
const std::string CdQuestionLogged =
    "Komunikat \"Pytanie\": \"Serwer Firebird może być uruchomiony z płyty CD lub z internetu.\\rZaleca się "
    "instalację z płyty CD firmy Dalmor, gdyż przebiega ona szybciej.\\rCzy płyta CD została umieszona w napędzie?\", "
    "odpowiedź: ";

bool Logged(const SimulatedWindows& w, const std::string& start) {
    const Lines lines = w.session.LogLines(DefaultLog);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(" SILENT " + start) != std::string::npos;
    });
}

// What the installer leaves behind: Firebird installed with its services
// running, and its client library in the system folder.
void InstallerInstallsFirebird(SimulatedWindows& w) {
    w.session.whileProgramRuns = [&w](const SimulatedSession::WaitedProgram&) {
        InstallFirebird(w);
        AddService(w, FirebirdGuardian, "\"" + FirebirdDir + "\\bin\\FBGuard.EXE\" -s", 2, ServiceState::Running);
        AddService(w, FirebirdServer, "\"" + FirebirdDir + "\\bin\\FBServer.EXE\" -s -g", 3, ServiceState::Running);
        ClientLibrary(w, ServerVersion);
    };
}

struct Row {
    const char* name;
    bool interBaseRuns, firebirdRuns, firebirdInstalled;
    const char* question;  // the configuration's question, answered Yes; empty: none is asked
    bool installerWaited;
    int exitCode;
};

// Every row of the automatic configuration's decision table, nobody at the machine.
TEST(SilentRun, EveryRowOfTheDecisionTable) {
    const Row rows[] = {
        {"IB runs, FB installed", true, false, true, "Na komputerze wykryto działający serwer Interbase.\\rProgram", false, 0},
        {"IB and FB run, FB installed", true, true, true, "Na komputerze wykryto działający serwer Interbase.\\rProgram",
         false, 0},
        {"IB runs, no FB", true, false, false, "Na komputerze wykryto działający serwer Interbase i brak", true, 0},
        {"neither runs, FB installed", false, false, true, "Należy uruchomić serwer Firebird.", false, 0},
        {"neither runs, no FB", false, false, false, "Program zainstaluje serwer Firebird.", true, 0},
        {"FB runs, IB not, other problem", false, true, true, "", false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimulatedWindows w;
        EmbedPayloads(w);
        w.firewallEnabledFlag = -1;
        w.openPorts = {{6, 3050}};
        // The library of the other server: a problem the switch mends, or the
        // only problem in the last row.
        ClientLibrary(w, "6.0.2.0");
        if (row.firebirdInstalled) InstallFirebird(w);
        if (row.interBaseRuns) RunInterBaseServices(w);
        if (row.firebirdRuns) AddService(w, FirebirdServer, "", 3, ServiceState::Running);
        GuardianStartsServer(w);
        if (!row.firebirdInstalled) {
            InstallerInCurrentFolder(w);
            InstallerInstallsFirebird(w);
        }
        EXPECT_EQ(RunSilent(w, KnowsTheInstaller), row.exitCode);
        EXPECT_TRUE(w.shownBoxes.empty());
        EXPECT_EQ(w.waitingShowCount, 0);
        if (*row.question) {
            EXPECT_TRUE(Logged(w, std::string("Komunikat \"Pytanie\": \"") + row.question)) << row.question;
        } else {
            EXPECT_FALSE(Logged(w, "Komunikat \"Pytanie\""));
        }
        if (row.interBaseRuns) {
            EXPECT_TRUE(Logged(w, "Komunikat \"Uwaga\": \"Upewnij się, że żaden program nie korzysta z serwera Interbase."));
        }
        if (row.installerWaited) {
            ASSERT_EQ(w.session.waitedPrograms.size(), 1u);
            EXPECT_EQ(w.session.waitedPrograms[0].file, InAdmin);
            EXPECT_EQ(w.session.waitedPrograms[0].parameters, SilentSwitches);
            // What is left of the run's nine minutes.
            EXPECT_LE(w.session.waitedPrograms[0].timeoutMs, 9u * 60 * 1000);
            EXPECT_GT(w.session.waitedPrograms[0].timeoutMs, 8u * 60 * 1000);
            ASSERT_EQ(w.startedPrograms.size(), 1u);  // through the hold, never by name
            EXPECT_EQ(w.startedPrograms[0].folder, "C:\\ProgramData\\Ustawnik\\instalator");
            EXPECT_FALSE(w.Held(InAdmin));  // let go once it ended
            // Had a user made the folders first: the log's keeps what another
            // administrator's runs wrote, the installer's keeps nothing.
            EXPECT_EQ(w.session.foreignFolderRules.at("C:\\ProgramData\\Ustawnik"), ForeignFolder::KeepContents);
            EXPECT_EQ(w.session.foreignFolderRules.at("C:\\ProgramData\\Ustawnik\\instalator"),
                      ForeignFolder::RemoveContents);
            EXPECT_TRUE(Logged(w, "Instalator " + InAdmin + " zakończył pracę z kodem 0"));
        } else {
            EXPECT_TRUE(w.session.waitedPrograms.empty());
        }
        const bool configured = row.exitCode == 0;
        EXPECT_EQ(w.services.count(FirebirdServer) && w.services[FirebirdServer].state == ServiceState::Running,
                  true);
        EXPECT_EQ(w.services.count(InterBaseServer) != 0, false);
        EXPECT_TRUE(Logged(w, configured ? "Ostatnia diagnoza: OK" : "Ostatnia diagnoza: Problem z konfiguracją"));
        EXPECT_TRUE(Logged(w, "Koniec, kod wyjścia " + std::to_string(row.exitCode)));
    }
}

TEST(SilentRun, AConfiguredWorkstationIsLeftAloneWithZero) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    EXPECT_EQ(RunSilent(w), 0);
    EXPECT_TRUE(w.shownBoxes.empty());
    EXPECT_TRUE(Logged(w, "Komunikat \"Informacja\": \"Serwer jest prawidłowo skonfigurowany.\", odpowiedź: OK"));
}

TEST(SilentRun, WithoutAdministratorRightsNothingChangesAndTheCodeIs740) {
    SimulatedWindows w;
    InterBaseRunsFirebirdInstalled(w);
    w.allAccessRefused = "Odmowa dostępu.\r\n";
    w.session.elevated = false;
    EXPECT_EQ(RunSilent(w), 740);
    EXPECT_TRUE(w.shownBoxes.empty());
    EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
    EXPECT_TRUE(Logged(w, "Komunikat \"Błąd\": \"Odmowa dostępu\\rZaloguj się"));
    EXPECT_TRUE(Logged(w, "Brak uprawnień administratora"));
    EXPECT_TRUE(Logged(w, "Koniec, kod wyjścia 740"));
}

TEST(SilentRun, AnErrorThatStopsTheRunEndsWithOneAndItsTextInTheLog) {
    SimulatedWindows w;
    EmbedPayloads(w);
    RunInterBaseServices(w);
    InstallerInCurrentFolder(w);
    // Firebird's key cannot be created: the switch stops at its first write.
    w.refusedRegistryWrites["software\\firebird project\\firebird server\\instances"] = "Odmowa dostępu.";
    EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 1);
    EXPECT_TRUE(w.shownBoxes.empty());
    EXPECT_TRUE(Logged(w, "Błąd przerwał pracę: Odmowa dostępu."));
}

// The installer's end decides the run: 0 goes on to the last diagnosis, a
// restart it asks for ends with 3010, anything else (or an installer still
// running nine minutes after the start, then ended with what it started)
// with 1.
TEST(SilentRun, TheInstallersEndDecidesTheRun) {
    struct Case {
        const char* name;
        ProgramExit exit;
        const char* setupLog;  // what the installer writes to its log; nullptr: nothing
        int exitCode;
        const char* logged;
        bool lastDiagnosis;
    };
    const Case cases[] = {
        {"0", {true, 0}, "Log opened.\r\nNeed to restart Windows? No\r\n", 0, " zakończył pracę z kodem 0", true},
        {"0, restart in its log", {true, 0}, "Log opened.\r\nNeed to restart Windows? Yes\r\n", 3010,
         " zakończył pracę z kodem 0; według jego dziennika wymagane ponowne uruchomienie komputera", true},
        {"4", {true, 4}, nullptr, 1, " zakończył pracę z kodem 4 (błąd krytyczny podczas instalacji)", false},
        {"1", {true, 1}, nullptr, 1, " zakończył pracę z kodem 1 (instalator nie mógł się uruchomić)", false},
        {"8", {true, 8}, nullptr, 3010,
         " zakończył pracę z kodem 8 (instalacji nie można wykonać przed ponownym uruchomieniem komputera); "
         "wymagane ponowne uruchomienie komputera",
         false},
        {"still running", {false, 0}, nullptr, 1,
         " nie zakończył pracy w ciągu 9 minut od startu programu; praca przerwana; zakończono go razem z "
         "programami, które uruchomił",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        EmbedPayloads(w);
        InstallerInCurrentFolder(w);
        const char* setupLog = c.setupLog;
        w.session.whileProgramRuns = [&](const SimulatedSession::WaitedProgram&) {
            InstallFirebird(w);
            AddService(w, FirebirdGuardian, "\"" + FirebirdDir + "\\bin\\FBGuard.EXE\" -s", 2, ServiceState::Running);
            AddService(w, FirebirdServer, "\"" + FirebirdDir + "\\bin\\FBServer.EXE\" -s -g", 3,
                       ServiceState::Running);
            ClientLibrary(w, ServerVersion);
            if (setupLog) w.session.logFiles[SetupLog] = setupLog;
        };
        w.session.programExit = c.exit;
        EXPECT_EQ(RunSilent(w, KnowsTheInstaller), c.exitCode);
        EXPECT_TRUE(Logged(w, "Instalator " + InAdmin + c.logged));
        EXPECT_EQ(Logged(w, "Ostatnia diagnoza"), c.lastDiagnosis);
        EXPECT_TRUE(Logged(w, "Koniec, kod wyjścia " + std::to_string(c.exitCode)));
        EXPECT_FALSE(Logged(w, "Błąd przerwał pracę"));
        EXPECT_FALSE(w.Held(InAdmin));  // ended, or ended by the run
        EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "EndTree " + InAdmin), c.exit.finished ? 0 : 1);
    }
}

// Unattended, the installer is found and checked before anything of
// InterBase changes: with none that may start, InterBase's services and
// folder stay as they were and the run ends with 1, saying why.
TEST(SilentRun, WithoutAVerifiedInstallerInterBaseStaysAsItWas) {
    struct Case {
        const char* name;
        std::function<void(SimulatedWindows&)> setUp;
        bool buildKnowsDigest;
        const char* logged;
    };
    const Case cases[] = {
        {"no digest in the build, nothing anywhere", [](SimulatedWindows&) {}, false,
         "Błąd przerwał pracę: Nie można sprawdzić instalatora serwera Firebird pobranego z internetu"},
        {"no network", [](SimulatedWindows& w) { w.httpAnswer.unreachable = true; }, true,
         "Błąd przerwał pracę: Pobieranie instalatora serwera Firebird nie powiodło się."},
        {"a foreign file in the current folder, no digest",
         [](SimulatedWindows& w) { w.AddFileInFolders("firebird-2.5.1.exe", std::vector<std::uint8_t>(10, 1)); },
         false, "Błąd przerwał pracę: Nie można sprawdzić instalatora"},
        {"a foreign file on the CD, the download refused",
         [](SimulatedWindows& w) {
             w.driveTypes['D'] = 5;
             w.AddFileInFolders("D:\firebird-2.5.1.exe", std::vector<std::uint8_t>(10, 1));
             w.httpAnswer.body = std::vector<std::uint8_t>(10, 2);
         },
         true, "Błąd przerwał pracę: Pobrany plik nie jest instalatorem serwera Firebird"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        EmbedPayloads(w);
        RunInterBaseServices(w);
        c.setUp(w);
        EXPECT_EQ(RunSilent(w, c.buildKnowsDigest ? KnowsTheInstaller : [](TfrmMain& f) { f.Installer().InstallerSha256.clear(); }),
                  1);
        EXPECT_TRUE(Logged(w, c.logged)) << c.logged;
        EXPECT_EQ(w.services.at(InterBaseServer).state, ServiceState::Running);
        EXPECT_EQ(w.services.at(InterBaseGuardian).state, ServiceState::Running);
        EXPECT_TRUE(w.DirectoryExists(InterBaseDir));
        for (const std::string& call : w.calls) {
            EXPECT_NE(call.rfind("StopService ", 0), 0u) << call;
            EXPECT_NE(call.rfind("DeleteService ", 0), 0u) << call;
            EXPECT_NE(call.rfind("RenameDirectory ", 0), 0u) << call;
        }
        EXPECT_TRUE(w.session.waitedPrograms.empty());
        EXPECT_TRUE(w.startedPrograms.empty());
    }
}

// The order when one is there: checked and held, then InterBase switched
// away from, then the installer started from that same hold.
TEST(SilentRun, TheInstallerIsHeldBeforeInterBaseIsStopped) {
    SimulatedWindows w;
    EmbedPayloads(w);
    RunInterBaseServices(w);
    InstallerInCurrentFolder(w);
    InstallerInstallsFirebird(w);
    GuardianStartsServer(w);
    EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 0);
    const auto first = [&](const std::string& start) {
        return std::find_if(w.calls.begin(), w.calls.end(), [&](const std::string& call) { return call.rfind(start, 0) == 0; }) -
               w.calls.begin();
    };
    EXPECT_LT(first("HeldRename "), first("StopService " + InterBaseServer));
    EXPECT_LT(first("StopService " + InterBaseServer), first("HeldStart " + InAdmin));
    EXPECT_EQ(std::count_if(w.calls.begin(), w.calls.end(), [](const std::string& call) { return call.rfind("Hold ", 0) == 0; }),
              1);
}

// One bound for the whole run, nine minutes from its start: what the
// download and the services' waits took is not the installer's to wait.
TEST(SilentRun, NineMinutesFromTheStartBoundTheWholeRun) {
    {
        SCOPED_TRACE("the installer gets what is left");
        SimulatedWindows w;
        EmbedPayloads(w);
        w.httpAnswer.body = Installer;
        w.slowCalls["HttpGet"] = 5 * 60 * 1000;  // the download takes five minutes
        InstallerInstallsFirebird(w);
        EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 0);
        ASSERT_EQ(w.session.waitedPrograms.size(), 1u);
        EXPECT_LE(w.session.waitedPrograms[0].timeoutMs, 4u * 60 * 1000);
        EXPECT_GT(w.session.waitedPrograms[0].timeoutMs, 3u * 60 * 1000);
    }
    {
        SCOPED_TRACE("a download still running at the bound");
        SimulatedWindows w;
        EmbedPayloads(w);
        RunInterBaseServices(w);
        w.httpAnswer.body = Installer;
        w.httpAnswer.pieceSize = 10;
        w.slowCalls["HttpGet"] = 9 * 60 * 1000;
        EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 1);
        EXPECT_TRUE(Logged(w, "Minęło 9 minut od startu programu: praca przerwana"));
        EXPECT_TRUE(w.session.waitedPrograms.empty());
        EXPECT_EQ(w.services.at(InterBaseServer).state, ServiceState::Running);
        EXPECT_TRUE(Logged(w, "Koniec, kod wyjścia 1"));
    }
    {
        SCOPED_TRACE("a service still starting at the bound");
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.serviceStartsAlso.clear();  // the guardian never gets its server going
        w.slowCalls["StartService"] = 9 * 60 * 1000;  // a service manager that hardly answers
        EXPECT_EQ(RunSilent(w), 1);
        EXPECT_LE(std::count_if(w.calls.begin(), w.calls.end(),
                                [](const std::string& call) { return call.rfind("StartService ", 0) == 0; }),
                  1);
        EXPECT_TRUE(Logged(w, "Minęło 9 minut od startu programu: praca przerwana"));
    }
}

// "Restart needed" only speaks for a workstation with nothing else wrong:
// otherwise the problem's code, and the log says the restart is owed too.
TEST(SilentRun, ARestartIsTheAnswerOnlyWhenNothingElseIsWrong) {
    for (const bool problemRemains : {false, true}) {
        SCOPED_TRACE(problemRemains ? "a problem remains" : "nothing else");
        SimulatedWindows w;
        EmbedPayloads(w);
        InstallerInCurrentFolder(w);
        w.session.whileProgramRuns = [&](const SimulatedSession::WaitedProgram&) {
            InstallFirebird(w);
            AddService(w, FirebirdGuardian, "\"" + FirebirdDir + "\\bin\\FBGuard.EXE\" -s", 2, ServiceState::Running);
            // Its server left stopped: a problem the run does not mend.
            AddService(w, FirebirdServer, "\"" + FirebirdDir + "\\bin\\FBServer.EXE\" -s -g", 3,
                       problemRemains ? ServiceState::Stopped : ServiceState::Running);
            ClientLibrary(w, ServerVersion);
            w.session.logFiles[SetupLog] = "Need to restart Windows? Yes\r\n";
        };
        const int code = RunSilent(w, KnowsTheInstaller);
        EXPECT_EQ(code, problemRemains ? 2 : 3010);
        EXPECT_EQ(Logged(w, "Po usunięciu problemu wymagane jest także ponowne uruchomienie komputera"), problemRemains);
    }
}


// A log that an earlier installer left is set aside, so it cannot speak for
// this one; its switches name the log's place, quoted when it holds blanks.
TEST(SilentRun, TheSetupLogIsItsOwnAndNamedInTheSwitches) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallerInCurrentFolder(w);
    InstallerInstallsFirebird(w);
    w.session.logFiles[SetupLog] = "Need to restart Windows? Yes\r\n";
    EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 0);
    EXPECT_EQ(w.session.logFiles["C:\\ProgramData\\Ustawnik\\instalator.1.log"], "Need to restart Windows? Yes\r\n");

    EXPECT_EQ(SilentInstallerSwitches("C:\\Dane programów\\Ustawnik\\instalator.log"),
              "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /COPYFBCLIENT "
              "/LOG=\"C:\\Dane programów\\Ustawnik\\instalator.log\"");
    EXPECT_EQ(SilentInstallerSwitches(""), "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /COPYFBCLIENT");
}

// The installer's log is the program's own, made new for each installer:
// a leftover a user put under its name, or a file put in its place while
// the installer runs, never says "restart needed" (3010).
TEST(SilentRun, OnlyTheSetupLogMadeForThisInstallerIsRead) {
    const std::string Restart = "Need to restart Windows? Yes\r\n";
    struct Case {
        const char* name;
        bool userLeftover;     // a user's instalator.log, saying restart, before the run
        bool installerWrites;  // the installer writes "restart" into the file it was given
        bool replacedMeanwhile;
        bool nameRefused;
        int exitCode;
        const char* logged;
    };
    const Case cases[] = {
        {"the installer asks for a restart", false, true, false, false, 3010, nullptr},
        {"a user's leftover says restart", true, false, false, false, 0, nullptr},
        {"a new file put in its place while the installer runs", false, false, true, false, 0,
         "Nie można odczytać dziennika instalatora C:\\ProgramData\\Ustawnik\\instalator.log: "},
        {"the log cannot be made", true, false, false, true, 0,
         "Nie można utworzyć nowego dziennika instalatora C:\\ProgramData\\Ustawnik\\instalator.log: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        EmbedPayloads(w);
        InstallerInCurrentFolder(w);
        InstallerInstallsFirebird(w);
        const auto installs = w.session.whileProgramRuns;
        if (c.userLeftover) w.session.logFiles[SetupLog] = Restart;
        if (c.nameRefused) w.session.refusedFolders.insert(SetupLog);
        w.session.whileProgramRuns = [&](const SimulatedSession::WaitedProgram& program) {
            installs(program);
            if (c.installerWrites) w.session.logFiles[SetupLog] += Restart;
            if (c.replacedMeanwhile) w.session.ReplaceFile(SetupLog, Restart);
        };
        EXPECT_EQ(RunSilent(w, KnowsTheInstaller), c.exitCode);
        if (c.logged) {
            EXPECT_TRUE(Logged(w, c.logged));
        }
        if (c.userLeftover && !c.nameRefused) {
            EXPECT_EQ(w.session.logFiles["C:\\ProgramData\\Ustawnik\\instalator.1.log"], Restart);
        }
    }
}

TEST(SilentRun, SetupLogLinesThatAskForARestart) {
    struct Case {
        const char* log;
        bool restart;
    } cases[] = {
        {"2026-12-16 10:30:05.042   Need to restart Windows? Yes\r\n", true},
        {"Need to restart Windows? yes", true},
        {"a\nNeed to restart Windows? No\nb", false},
        {"Restart needed? Yes\r\n", true},
        {"Dest filename: C:\\restart.txt? Yes, it is", false},
        {"Installation process succeeded.", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SetupLogAsksForRestart(c.log), c.restart) << c.log;
}

// The CD is chosen only when a drive holds the installer; otherwise the
// download is, and only a download whose digest matches is started.
TEST(SilentRun, CdWhenOneHoldsTheInstallerElseTheDownload) {
    {
        SimulatedWindows w;
        EmbedPayloads(w);
        w.driveTypes['D'] = 5;
        w.driveTypes['E'] = 5;
        w.AddFileInFolders("E:\\instal\\firebird-2.5.1.exe", Installer);
        InstallerInstallsFirebird(w);
        EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 0);
        ASSERT_EQ(w.session.waitedPrograms.size(), 1u);
        EXPECT_EQ(w.session.waitedPrograms[0].file, InAdmin);
        EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Serwer Firebird może być uruchomiony z płyty CD"));
        EXPECT_TRUE(Logged(w, CdQuestionLogged + "Tak (pytanie InstallerOnCd)"));
        EXPECT_TRUE(w.httpRequests.empty());
    }
    {
        SimulatedWindows w;
        EmbedPayloads(w);
        w.driveTypes['D'] = 5;  // a drive with no disc
        w.AddDirectory("C:\\Users\\admin\\AppData\\Local\\Temp");
        const std::vector<std::uint8_t> installer(300, 0x5A);
        w.httpAnswer.body = installer;
        InstallerInstallsFirebird(w);
        EXPECT_EQ(RunSilent(w, [](TfrmMain& f) {
                      f.Installer().InstallerSha256 = "e9d3a8e5f1e7ad29b2a1b3b5d6cfa2ab3f88a6f8fbbd58c1b1a0ff5ad76d7b20";
                  }),
                  1);  // the digest differs: the run stops, nothing is started
        EXPECT_EQ(w.httpRequests.size(), 1u);
        EXPECT_TRUE(w.session.waitedPrograms.empty());
        EXPECT_TRUE(Logged(w, CdQuestionLogged + "Nie (pytanie InstallerOnCd)"));
        EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Czy chcesz pobrać serwer Firebird z internetu?\", odpowiedź: Tak"));
        EXPECT_TRUE(Logged(w, "Pobrano http://download.invalid/_fb_files/firebird-2.5.1.exe: 300 B"));
        EXPECT_TRUE(Logged(w, "Suma SHA-256 pliku " + InAdmin + ".part: "));
        EXPECT_TRUE(Logged(w, "Błąd przerwał pracę: Pobrany plik nie jest instalatorem"));
    }
}

// A download that verifies is held from its check to its start, and the
// unattended way waits for it like an installer started by name.
TEST(SilentRun, AVerifiedDownloadIsStartedWhileHeldAndWaitedFor) {
    SimulatedWindows w;
    EmbedPayloads(w);
    w.AddDirectory("C:\\Users\\admin\\AppData\\Local\\Temp");
    const std::vector<std::uint8_t> installer(300, 0x5A);
    w.httpAnswer.body = installer;
    InstallerInstallsFirebird(w);
    RunSilent(w, [&](TfrmMain& f) { f.Installer().InstallerSha256 = Sha256Hex(installer); });
    const std::string target = InAdmin;
    ASSERT_EQ(w.session.waitedPrograms.size(), 1u);
    EXPECT_EQ(w.session.waitedPrograms[0].file, target);
    EXPECT_EQ(w.session.waitedPrograms[0].parameters, SilentSwitches);
    EXPECT_TRUE(Logged(w, "Suma SHA-256 pliku " + target + ".part: " + Sha256Hex(installer) +
                              ", zgodna z sumą instalatora"));
    EXPECT_TRUE(Logged(w, "Uruchomienie instalatora " + target + " z przełącznikami \"" + SilentSwitches + "\""));
    EXPECT_TRUE(Logged(w, "Instalator " + target + " zakończył pracę z kodem"));
}

// Every named question has its fixed answer; a box that is no named
// question is declined when it asks and acknowledged when it informs.
TEST(SilentRun, FixedAnswersByTheQuestionsName) {
    const std::map<Question, std::pair<int, int>> expected = {  // without -LEGACYCLIENTS, with it
        {Question::StopInterBase, {mb::IdYes, mb::IdYes}},
        {Question::StopInterBaseAndInstall, {mb::IdYes, mb::IdYes}},
        {Question::StartFirebird, {mb::IdYes, mb::IdYes}},
        {Question::InstallFirebird, {mb::IdYes, mb::IdYes}},
        {Question::CloseRunningServer, {mb::IdYes, mb::IdYes}},
        {Question::DownloadInstaller, {mb::IdYes, mb::IdYes}},
        {Question::InstallerOnCd, {mb::IdNo, mb::IdNo}},  // the acquisition answers it by its search
        {Question::RepairMode, {mb::IdNo, mb::IdNo}},
        {Question::StartUnknownInstaller, {mb::IdNo, mb::IdNo}},
        {Question::StartUncheckedInstaller, {mb::IdNo, mb::IdNo}},
        {Question::OpenToLegacyClients, {mb::IdNo, mb::IdYes}},
    };
    ASSERT_EQ(expected.size(), Questions().size());  // a new question gets its rule here
    for (const QuestionEntry& entry : Questions()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(SilentAnswer(entry.question), expected.at(entry.question).first);
        EXPECT_EQ(SilentAnswer(entry.question, true), expected.at(entry.question).second);
    }
    // The answer follows the name, not the words: a reworded question keeps it.
    SimulatedWindows w;
    ActionLog log(w.session, w.session, "SILENT", std::nullopt);
    SilentPlatform silent(w.platform(), log);
    EXPECT_EQ(silent.platform().messages.Ask(Question::InstallFirebird, "Inne słowa?", "Pytanie", 0x24), mb::IdYes);
    EXPECT_EQ(silent.platform().messages.Show("Program zainstaluje serwer Firebird.\rCzy kontynuować?", "Pytanie", 0x24),
              mb::IdNo);
    EXPECT_EQ(silent.platform().messages.Show("Brak pliku:\rC:\\x", "Błąd", 0x10), mb::IdOk);
}
}  // namespace

namespace {
// Time passes only in the pauses: after `pausesUntilUp` of them the server
// that the guardian starts reports running.
class SlowServerStart final : public SystemInfo {
public:
    SlowServerStart(SimulatedWindows& w, int pausesUntilUp) : w_(w), left_(pausesUntilUp) {}
    Wow64Answer IsWow64Process() override { return w_.IsWow64Process(); }
    OsVersion Version() override { return w_.Version(); }
    std::uint32_t ProcessorCount() override { return w_.ProcessorCount(); }
    std::string TempPath() override { return w_.TempPath(); }
    std::string SystemDirectory() override { return w_.SystemDirectory(); }
    std::vector<std::string> LocalHostAddresses() override { return w_.LocalHostAddresses(); }
    void Pause(unsigned milliseconds) override {
        w_.Pause(milliseconds);
        if (--left_ == 0) w_.services[FirebirdServer] = ServiceStatus{ServiceState::Running, 0, 0};
    }
    std::uint64_t MonotonicMilliseconds() override { return w_.MonotonicMilliseconds(); }

private:
    SimulatedWindows& w_;
    int left_;
};

// The guardian runs before its server does: the last diagnosis waits for the
// server, within a bound, instead of judging a workstation still starting.
TEST(SilentRun, TheLastDiagnosisWaitsForTheServerTheGuardianStarts) {
    struct Case {
        const char* name;
        int pausesUntilUp;
        int exitCode;
        unsigned pausedMs;
    } cases[] = {
        {"server up after three pauses", 3, 0, 750},
        // The switch itself waits, and ends with the reason.
        {"server never starts", -1, 1, 30'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.serviceStartsAlso.erase(FirebirdGuardian);
        SlowServerStart slow(w, c.pausesUntilUp);
        Platform simulated = w.platform();
        Platform p = Platform::Of(slow, simulated);
        EXPECT_EQ(RunCommandLine({"-SILENT"}, p, [](TfrmMain&) { return -1; }), c.exitCode);
        EXPECT_EQ(w.pausedMilliseconds, c.pausedMs);
        EXPECT_EQ(Logged(w, "Błąd przerwał pracę: Usługa FirebirdGuardianDefaultInstance działa, ale serwer Firebird "
                               "nie uruchomił się w ciągu 30 s."),
                  c.exitCode != 0);
    }
}
}  // namespace

namespace {
// Unattended, the machine's proxy serves SYSTEM, and the log says which was used.
TEST(SilentRun, TheDownloadUsesTheMachinesProxyAndSaysSo) {
    SimulatedWindows w;
    EmbedPayloads(w);
    w.AddDirectory("C:\\Users\\admin\\AppData\\Local\\Temp");
    w.httpAnswer.body = Installer;
    w.machineProxy = "proxy.firma.example:3128";
    InstallerInstallsFirebird(w);
    EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 0);
    ASSERT_EQ(w.httpRequests.size(), 1u);
    EXPECT_EQ(w.httpRequests[0].proxyHost, "proxy.firma.example");
    EXPECT_TRUE(Logged(w, "Pobieranie http://download.invalid/_fb_files/firebird-2.5.1.exe: serwer proxy komputera "
                          "(WinHTTP) proxy.firma.example:3128"));
}

// A file under the installer's name that is not the maker's: unattended it
// is never started, the log says why, and the next sources are tried.
TEST(SilentRun, AnUnknownInstallerIsNeverStartedAndTheNextSourceServes) {
    SimulatedWindows w;
    EmbedPayloads(w);
    const std::vector<std::uint8_t> foreign(300, 0x11);
    w.AddFileInFolders("firebird-2.5.1.exe", foreign);
    w.AddFileInFolders("C:\\Users\\admin\\AppData\\Local\\Temp\\firebird-2.5.1.exe", foreign);
    w.httpAnswer.body = Installer;
    InstallerInstallsFirebird(w);
    EXPECT_EQ(RunSilent(w, KnowsTheInstaller), 0);
    EXPECT_TRUE(w.shownBoxes.empty());
    EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Plik \"firebird-2.5.1.exe\" nie jest instalatorem serwera Firebird "
                          "znanym programowi: jego suma kontrolna SHA-256 jest inna niż oczekiwana.\\rUruchomić mimo "
                          "to?\", odpowiedź: Nie"));
    EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Plik \"C:\\Users\\admin\\AppData\\Local\\Temp\\firebird-2.5.1.exe\" nie "
                          "jest instalatorem"));
    ASSERT_EQ(w.startedPrograms.size(), 1u);  // the download
    EXPECT_EQ(w.startedPrograms[0].file, InAdmin);
    EXPECT_EQ(w.FileContents(InAdmin), Installer);
    EXPECT_EQ(w.httpRequests.size(), 1u);
}

// Without a digest in the build nothing is started unattended: no copy, no
// download.
TEST(SilentRun, WithoutADigestNothingIsStarted) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallerInCurrentFolder(w);
    EXPECT_EQ(RunSilent(w, [](TfrmMain& f) { f.Installer().InstallerSha256.clear(); }), 1);
    EXPECT_TRUE(w.startedPrograms.empty());
    EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Plik \"firebird-2.5.1.exe\" nie jest instalatorem serwera Firebird "
                          "znanym programowi: w programie brak sumy kontrolnej SHA-256"));
    EXPECT_TRUE(Logged(w, "Błąd przerwał pracę: Nie można sprawdzić instalatora serwera Firebird pobranego z internetu"));
}

// -AUTO asks as the window does: Yes starts the copy from the
// administrators' folder with the window's switches, No starts nothing.
TEST(AutomaticRun, AnUnknownInstallerIsStartedOnlyOnYes) {
    for (const int answer : {mb::IdYes, mb::IdNo}) {
        SCOPED_TRACE(answer);
        SimulatedWindows w;
        EmbedPayloads(w);
        w.AddFileInFolders("firebird-2.5.1.exe", std::vector<std::uint8_t>(300, 0x11));
        w.boxAnswers = {mb::IdYes, answer, mb::IdNo, mb::IdNo};  // install; run anyway; CD; download
        Platform p = w.platform();
        EXPECT_EQ(RunCommandLine({"-AUTO"}, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); },
                                 KnowsTheInstaller),
                  0);
        ASSERT_GE(w.shownBoxes.size(), 2u);
        EXPECT_TRUE(w.shownBoxes[1].text.ends_with("\rUruchomić mimo to?")) << w.shownBoxes[1].text;
        if (answer == mb::IdYes) {
            ASSERT_EQ(w.startedPrograms.size(), 1u);
            EXPECT_EQ(w.startedPrograms[0].file + " " + w.startedPrograms[0].parameters,
                      InAdmin + " /SILENT /COPYFBCLIENT");
            EXPECT_TRUE(w.session.waitedPrograms.empty());  // nobody waits in this way
        } else {
            EXPECT_TRUE(w.startedPrograms.empty());
        }
    }
}

TEST(SilentRun, OpensTheServerToLegacyClientsOnlyWithItsOwnSwitch) {
    EXPECT_EQ(SilentAnswer(Question::OpenToLegacyClients), mb::IdNo);
    EXPECT_EQ(SilentAnswer(Question::OpenToLegacyClients, true), mb::IdYes);
    // Nothing else is answered otherwise for it.
    EXPECT_EQ(SilentAnswer(Question::StartUnknownInstaller, true), mb::IdNo);
}
}  // namespace
