#include <gtest/gtest.h>

#include <algorithm>

#include "app/program_run.h"
#include "app/silent_platform.h"
#include "app/uMain.h"
#include "tests/support/sha256.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;
const std::string DefaultLog = "C:\\ProgramData\\Ustawnik\\Ustawnik.log";

int RunSilent(SimulatedWindows& w, const std::function<void(TfrmMain&)>& onForm = {}) {
    Platform p = w.platform();
    return RunCommandLine({"-SILENT"}, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); }, onForm);
}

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
            w.AddFile("firebird-2.5.1.exe");
            InstallerInstallsFirebird(w);
        }
        EXPECT_EQ(RunSilent(w), row.exitCode);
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
            EXPECT_EQ(w.session.waitedPrograms[0].file, "firebird-2.5.1.exe");
            EXPECT_EQ(w.session.waitedPrograms[0].parameters, "/SILENT /COPYFBCLIENT");
            EXPECT_EQ(w.session.waitedPrograms[0].timeoutMs, 15u * 60 * 1000);
            EXPECT_TRUE(w.startedPrograms.empty());
            EXPECT_TRUE(Logged(w, "Instalator firebird-2.5.1.exe zakończył pracę z kodem 0"));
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
    w.AddFile("firebird-2.5.1.exe");
    // Firebird's key cannot be created: the switch stops at its first write.
    w.refusedRegistryWrites["software\\firebird project\\firebird server\\instances"] = "Odmowa dostępu.";
    EXPECT_EQ(RunSilent(w), 1);
    EXPECT_TRUE(w.shownBoxes.empty());
    EXPECT_TRUE(Logged(w, "Błąd przerwał pracę: Odmowa dostępu."));
}

TEST(SilentRun, AnInstallerStillRunningAfterFifteenMinutesIsLoggedAndTheProblemRemains) {
    SimulatedWindows w;
    EmbedPayloads(w);
    w.AddFile("firebird-2.5.1.exe");
    w.session.programExit = ProgramExit{false, 0};
    EXPECT_EQ(RunSilent(w), 2);
    EXPECT_TRUE(Logged(w, "Instalator firebird-2.5.1.exe nie zakończył pracy w ciągu 15 minut"));
    EXPECT_TRUE(Logged(w, "Ostatnia diagnoza: Problem z konfiguracją; opis: Nie można wczytać"));
}

// The CD is chosen only when a drive holds the installer; otherwise the
// download is, and only a download whose digest matches is started.
TEST(SilentRun, CdWhenOneHoldsTheInstallerElseTheDownload) {
    {
        SimulatedWindows w;
        EmbedPayloads(w);
        w.driveTypes['D'] = 5;
        w.driveTypes['E'] = 5;
        w.AddFileInFolders("E:\\instal\\firebird-2.5.1.exe");
        InstallerInstallsFirebird(w);
        EXPECT_EQ(RunSilent(w), 0);
        ASSERT_EQ(w.session.waitedPrograms.size(), 1u);
        EXPECT_EQ(w.session.waitedPrograms[0].file, "E:\\instal\\firebird-2.5.1.exe");
        EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Serwer Firebird może być uruchomiony z płyty CD"));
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
                      f.InstallerSha256 = "e9d3a8e5f1e7ad29b2a1b3b5d6cfa2ab3f88a6f8fbbd58c1b1a0ff5ad76d7b20";
                  }),
                  1);  // the digest differs: the run stops, nothing is started
        EXPECT_EQ(w.httpRequests.size(), 1u);
        EXPECT_TRUE(w.session.waitedPrograms.empty());
        EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Czy chcesz pobrać serwer Firebird z internetu?\", odpowiedź: Tak"));
        EXPECT_TRUE(Logged(w, "Pobrano http://download.invalid/_fb_files/firebird-2.5.1.exe: 300 B"));
        EXPECT_TRUE(Logged(w, "Suma SHA-256 pliku C:\\Users\\admin\\AppData\\Local\\Temp\\firebird-2.5.1.exe.part: "));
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
    RunSilent(w, [&](TfrmMain& f) { f.InstallerSha256 = Sha256Hex(installer); });
    const std::string target = "C:\\Users\\admin\\AppData\\Local\\Temp\\firebird-2.5.1.exe";
    ASSERT_EQ(w.session.waitedPrograms.size(), 1u);
    EXPECT_EQ(w.session.waitedPrograms[0].file, target);
    EXPECT_EQ(w.session.waitedPrograms[0].parameters, "/SILENT /COPYFBCLIENT");
    EXPECT_TRUE(Logged(w, "Suma SHA-256 pliku " + target + ".part: " + Sha256Hex(installer) +
                              ", zgodna z sumą instalatora"));
    EXPECT_TRUE(Logged(w, "Uruchomienie instalatora " + target + " z przełącznikami \"/SILENT /COPYFBCLIENT\""));
    EXPECT_TRUE(Logged(w, "Instalator " + target + " zakończył pracę z kodem"));
}

TEST(SilentRun, FixedAnswers) {
    const auto never = [] { return false; };
    const auto always = [] { return true; };
    struct Case {
        std::string text, caption;
        unsigned flags;
        bool cd;
        int answer;
    } cases[] = {
        {"Upewnij się, że żaden program nie korzysta z serwera Firebird.\r...", "Uwaga", 0x34, false, mb::IdYes},
        {"Program zainstaluje serwer Firebird.\rCzy kontynuować?", "Pytanie", 0x24, false, mb::IdYes},
        {"Serwer Firebird może być uruchomiony z płyty CD lub z internetu.\r...", "Pytanie", 0x24, true, mb::IdYes},
        {"Serwer Firebird może być uruchomiony z płyty CD lub z internetu.\r...", "Pytanie", 0x24, false, mb::IdNo},
        {"Czy chcesz pobrać serwer Firebird z internetu?", "Pytanie", 0x24, false, mb::IdYes},
        {"Włączono tryp NAPRAWY\rCzy chcesz kontynuować?", "Pytanie", 0x24, true, mb::IdNo},
        {"Jakieś inne pytanie?", "Pytanie", 0x24, true, mb::IdNo},
        {"Brak pliku:\rC:\\x", "Błąd", 0x10, false, mb::IdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SilentAnswer(c.text, c.caption, c.flags, c.cd ? std::function<bool()>(always) : never), c.answer);
    }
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
