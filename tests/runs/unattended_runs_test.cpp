// The unattended ways and the machine's lock: nobody is at the machine, so
// nothing may wait for an answer, and an exit code must never say more than
// what happened.
#include <gtest/gtest.h>

#include <algorithm>

#include "runs/program.h"
#include "runs/program_run.h"
#include "app/uMain.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;
const std::string DefaultLog = "C:\\ProgramData\\Ustawnik\\Ustawnik.log";

int RunWith(SimulatedWindows& w, const std::vector<std::string>& arguments, bool* windowOpened = nullptr) {
    Platform p = w.platform();
    return RunCommandLine(arguments, p, [&](TfrmMain&) {
        if (windowOpened) *windowOpened = true;
        return 0;
    });
}

bool Logged(const SimulatedWindows& w, const std::string& fragment) {
    const Lines lines = w.session.LogLines(DefaultLog);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

TEST(UnattendedRuns, RefusedArgumentsNeverOpenTheWindowAndNameTheirReason) {
    const std::vector<std::vector<std::string>> refused = {
        {"-SILENT", "/norestart"}, {"-SILENT", "-LOG", "C:\\x.log"}, {"-STATUS", "-LOG:x"}};
    for (const auto& arguments : refused) {
        SimulatedWindows w;
        bool window = false;
        EXPECT_EQ(RunWith(w, arguments, &window), 87);
        EXPECT_FALSE(window);
        EXPECT_TRUE(Logged(w, " ARGUMENTY Błędne argumenty wiersza poleceń: nieznany argument \"" + arguments.back()));
        EXPECT_TRUE(w.calls.empty());  // nothing asked of the machine, nothing changed
    }
    // One unknown argument still ends the run at once with 0, now with a line.
    SimulatedWindows w;
    EXPECT_EQ(RunWith(w, {"/q"}), 0);
    EXPECT_TRUE(Logged(w, " ARGUMENTY Nieznany argument \"/q\": koniec bez zmian"));
    EXPECT_TRUE(Logged(w, "Koniec, kod wyjścia 0"));
    EXPECT_TRUE(w.calls.empty());
}

// With nobody's desktop (SYSTEM at startup, a service's session) a window
// would wait for ever: where one would open, the run ends with 87 and says
// why; the ways without a window run as ever.
TEST(UnattendedRuns, WithoutAnInteractiveDesktopNoWindowOpens) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* logged;
    };
    const Case cases[] = {
        {{}, 87, " OKNO Brak pulpitu interaktywnego (konto SYSTEM albo sesja usług): okno programu nie zostanie otwarte"},
        {{"-", "SILENT"}, 87, " OKNO Brak pulpitu interaktywnego"},
        {{"a", "b"}, 87, " OKNO Brak pulpitu interaktywnego"},
        {{"-LOG=C:\\x.log"}, 87, " OKNO Brak pulpitu interaktywnego"},
        {{"-AUTO"}, 87, " AUTO Brak pulpitu interaktywnego (konto SYSTEM albo sesja usług): -AUTO zadaje pytania"},
        {{"/q"}, 0, " ARGUMENTY Nieznany argument \"/q\": koniec bez zmian"},
        {{"\u2013silent"}, 0, " SILENT Koniec, kod wyjścia 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        SimulatedWindows w;
        InstallFirebird(w);
        RunFirebird(w);
        ClientLibrary(w, ServerVersion);
        w.session.interactiveDesktop = false;
        bool window = false;
        EXPECT_EQ(RunWith(w, c.arguments, &window), c.exitCode);
        EXPECT_FALSE(window);
        EXPECT_TRUE(w.shownBoxes.empty());
        const std::string log = c.arguments.size() == 1 && c.arguments[0] == "-LOG=C:\\x.log" ? "C:\\x.log" : DefaultLog;
        const Lines lines = w.session.LogLines(log);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.logged) != std::string::npos; }))
            << c.logged;
    }
    // With a desktop, the same window opens.
    SimulatedWindows w;
    bool window = false;
    EXPECT_EQ(RunWith(w, {}, &window), 0);
    EXPECT_TRUE(window);
}

// Every platform call of each unattended way failing in turn: nothing
// escapes to a box, no box is shown, and the log ends with the exit code.
TEST(UnattendedRuns, NoErrorEverEscapesToABox) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-SILENT"},
                                                     std::vector<std::string>{"-STATUS=C:\\Raporty\\"}}) {
        SCOPED_TRACE(arguments.front());
        int exitCode = -1;
        std::size_t failedRuns = 0;
        const auto flow = [&](Platform& p) {
            exitCode = RunCommandLine(arguments, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); });
        };
        SweepFaults(
            [](SimulatedWindows& w) {
                InterBaseRunsFirebirdInstalled(w);
                w.AddDirectory("C:\\Raporty");
            },
            flow,
            [&](SimulatedWindows& w, const FaultRun& run) {
                SCOPED_TRACE(run.Describe());
                EXPECT_FALSE(run.escapedError) << *run.escapedError;
                EXPECT_TRUE(w.shownBoxes.empty());
                EXPECT_FALSE(w.waitingShown);
                const Lines log = w.session.LogLines(DefaultLog);
                ASSERT_FALSE(log.empty());
                EXPECT_NE(log.back().find("Koniec, kod wyjścia " + std::to_string(exitCode)), std::string::npos);
                // 740: the rights check itself failed.
                EXPECT_TRUE(exitCode == 0 || exitCode == 1 || exitCode == 2 || exitCode == 740) << exitCode;
                if (exitCode == 1) ++failedRuns;
            });
        EXPECT_GT(failedRuns, 0u);
    }
}

// What the caller's own code throws (the form's making, a report's part)
// is logged, and the unattended run ends with 1; the window's way keeps the
// application's error box, so it is passed on there.
// -STATUS makes no form at all: it diagnoses through a view of the platform.
TEST(UnattendedRuns, AnErrorWhileTheFormIsMadeEndsWithOne) {
    {
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        Platform p = w.platform();
        const int exitCode = RunCommandLine(
            {"-SILENT"}, p, [](TfrmMain&) { return 0; },
            [](TfrmMain&) { throw std::runtime_error("zepsuty formularz"); });
        EXPECT_EQ(exitCode, 1);
        EXPECT_TRUE(Logged(w, "Błąd przerwał pracę: zepsuty formularz"));
        EXPECT_TRUE(w.shownBoxes.empty());
    }
    {
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        Platform p = w.platform();
        bool formMade = false;
        RunCommandLine({"-STATUS"}, p, [](TfrmMain&) { return 0; }, [&](TfrmMain&) { formMade = true; });
        EXPECT_FALSE(formMade);
    }
    SimulatedWindows w;
    Platform p = w.platform();
    EXPECT_THROW(RunCommandLine(
                     {}, p, [](TfrmMain&) { return 0; },
                     [](TfrmMain&) { throw std::runtime_error("zepsuty formularz"); }),
                 std::runtime_error);
}

// Another copy changes the workstation: -SILENT ends with 1618 having
// changed nothing, -AUTO says so in a box, and -STATUS runs beside it.
TEST(UnattendedRuns, OneCopyAtATimeChangesTheWorkstation) {
    {
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.session.locksHeldElsewhere.insert(ChangeLockName);
        w.calls.clear();
        EXPECT_EQ(RunWith(w, {"-SILENT"}), 1618);
        EXPECT_TRUE(Logged(w, "Inna kopia programu zmienia teraz to stanowisko: nic nie zostało zmienione"));
        EXPECT_TRUE(Logged(w, "Koniec, kod wyjścia 1618"));
        EXPECT_TRUE(w.shownBoxes.empty());
        EXPECT_TRUE(w.calls.empty());  // not even the diagnosis, which may write UDF libraries
        EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
    }
    {
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.session.locksHeldElsewhere.insert(ChangeLockName);
        EXPECT_EQ(RunWith(w, {"-AUTO"}), 1618);
        ASSERT_EQ(w.shownBoxes.size(), 1u);
        EXPECT_EQ(w.shownBoxes[0].text, AnotherCopyChanges);
        EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
    }
    {
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.AddDirectory("C:\\Raporty");
        w.session.locksHeldElsewhere.insert(ChangeLockName);
        EXPECT_EQ(RunWith(w, {"-STATUS=C:\\Raporty"}), 2);
        EXPECT_TRUE(w.FileExists("C:\\Raporty\\STANOWISKO-07.json"));
        for (const auto& [name, timeout] : w.session.lockRequests) EXPECT_NE(name, ChangeLockName);
    }
    {
        // The run that holds the lock takes it once, for the whole run, and
        // gives it back at its end.
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        EXPECT_EQ(RunWith(w, {"-SILENT"}), 0);
        // The log names each question beside its text.
        EXPECT_TRUE(Logged(w, "Komunikat \"Pytanie\": \"Na komputerze wykryto działający serwer Interbase.\\rProgram "
                              "dokona próby zatrzymania.\\rCzy kontynuować?\", odpowiedź: Tak (pytanie StopInterBase)"));
        EXPECT_TRUE(Logged(w, "odpowiedź: Tak (pytanie CloseRunningServer)"));
        EXPECT_EQ(std::count(w.session.lockRequests.begin(), w.session.lockRequests.end(),
                             std::pair<std::string, unsigned>(ChangeLockName, 0)),
                  1);
        EXPECT_TRUE(w.session.locksHeld.empty());
    }
    {
        // Without the administrators' rights the machine's namespace is
        // closed: still the 740 of such a run.
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.session.elevated = false;
        w.session.lockError = "Odmowa dostępu.";
        EXPECT_EQ(RunWith(w, {"-SILENT"}), 740);
        EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
    }
}

// Another account made the lock's object first, as a mutex or as an event
// (any user may create the name): the run says so and ends with 1, changing
// nothing, instead of waiting or answering 1618 for as long as it lives.
TEST(UnattendedRuns, ALockObjectAnotherAccountMadeIsRefusedAndSaidSo) {
    for (const char* kind : {"mutex", "event"}) {
        SCOPED_TRACE(kind);
        {
            SimulatedWindows w;
            InterBaseRunsFirebirdInstalled(w);
            w.session.lockObjectsOfOthers[ChangeLockName] = kind;
            EXPECT_EQ(RunWith(w, {"-SILENT"}), 1);
            EXPECT_TRUE(Logged(w, "Błąd przerwał pracę: " + ForeignMachineLockText(ChangeLockName)));
            EXPECT_FALSE(Logged(w, "Inna kopia programu zmienia teraz to stanowisko"));
            EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
        }
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.session.lockObjectsOfOthers[ChangeLockName] = kind;
        EXPECT_EQ(RunWith(w, {"-AUTO"}), 1);
        ASSERT_EQ(w.shownBoxes.size(), 1u);
        EXPECT_NE(w.shownBoxes[0].text.find(ForeignMachineLockText(ChangeLockName)), std::string::npos)
            << w.shownBoxes[0].text;
        EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
    }
    EXPECT_NE(ForeignMachineLockText(ChangeLockName).find("\"Global\\Ustawnik.Zmiany\""), std::string::npos);
}

// The window's actions each ask for the lock; while another copy holds it
// they say so and change nothing.
TEST(UnattendedRuns, TheWindowsActionsSayWhenAnotherCopyChangesTheWorkstation) {
    const std::vector<std::pair<const char*, void (*)(TfrmMain&)>> actions = {
        {"btnZatwierdz", [](TfrmMain& f) { f.btnZatwierdzClick(); }},
        {"btnCopy", [](TfrmMain& f) { f.btnCopyClick(); }},
        {"btnPort", [](TfrmMain& f) { f.btnPortClick(); }},
        {"rUtl", [](TfrmMain& f) { f.rUtlClick(); }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        SimulatedWindows w;
        InterBaseRunsFirebirdInstalled(w);
        w.openPorts.clear();
        Platform p = w.platform();
        TfrmMain form(p);
        form.FormShow();
        w.shownBoxes.clear();
        w.session.locksHeldElsewhere.insert(ChangeLockName);
        const auto callsBefore = w.calls.size();
        action(form);
        ASSERT_EQ(w.shownBoxes.size(), 1u);
        EXPECT_EQ(w.shownBoxes[0].text, AnotherCopyChanges);
        EXPECT_EQ(w.services[InterBaseServer].state, ServiceState::Running);
        for (std::size_t i = callsBefore; i < w.calls.size(); ++i) {
            EXPECT_EQ(w.calls[i].rfind("Create", 0), std::string::npos) << w.calls[i];
            EXPECT_EQ(w.calls[i].rfind("Copy", 0), std::string::npos) << w.calls[i];
            EXPECT_EQ(w.calls[i].rfind("AddPort", 0), std::string::npos) << w.calls[i];
        }

        // Once the other copy has finished, the action takes the lock and
        // gives it back when done.
        w.session.locksHeldElsewhere.clear();
        w.shownBoxes.clear();
        w.boxAnswers = {mb::IdNo, mb::IdNo, mb::IdNo};
        action(form);
        EXPECT_TRUE(w.session.locksHeld.empty());
        for (const auto& box : w.shownBoxes) EXPECT_NE(box.text, AnotherCopyChanges);
    }
}

// A diagnosis that fails in the automatic way shows its one box and ends
// the run with 1, the addresses listed all the same.
TEST(UnattendedRuns, AutomaticWayStillEndsWithOneAfterTheBox) {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    EmbedPayloads(windows);
    windows.localAddresses = {"198.51.100.7", "198.51.100.8"};
    TfrmMain form(platform);
    windows.SetRegistryDword(RootKey::LocalMachine, FirebirdKey, "DefaultInstance");
    EXPECT_EQ(RunAutomatic(form, windows), 1);
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(form.cbIP.Items, windows.localAddresses);
    EXPECT_FALSE(form.DiagnosisOpen());
}
}  // namespace
