#include "runs/program_run.h"

#include <exception>
#include <optional>

#include "runs/action_log.h"
#include "runs/command_line.h"
#include "installer/installer.h"
#include "runs/logged_platform.h"
#include "runs/program.h"
#include "runs/silent_platform.h"
#include "diagnosis/diagnosis_report.h"
#include "runs/status_report_file.h"
#include "report/status_report_json.h"
#include "runs/summary_run.h"
#include "runs/windows_version.h"
#include "report/report_time.h"
#include "app/uMain.h"
#include "runs/verdict_log.h"
#include "server/service_wait.h"

#ifndef USTAWNIK_VERSION
#define USTAWNIK_VERSION "0.0.0.0"
#endif

std::string ProgramVersion() { return USTAWNIK_VERSION; }

namespace {
const char* ModeName(RunMode mode) {
    switch (mode) {
    case RunMode::Window: return "OKNO";
    case RunMode::Automatic: return "AUTO";
    case RunMode::Silent: return "SILENT";
    case RunMode::Status: return "STATUS";
    case RunMode::Summary: return "SUMMARY";
    default: return "ARGUMENTY";
    }
}

void LogStart(ActionLog& log, Session& session) {
    std::string user, elevated;
    try {
        user = session.UserName();
    } catch (const std::exception& e) {
        user = std::string("(nieznany: ") + e.what() + ")";
    }
    try {
        elevated = session.Elevated() ? "tak" : "nie";
    } catch (const std::exception&) {
        elevated = "nie wiadomo";
    }
    log.Write("Start: wersja " + ProgramVersion() + ", użytkownik " + user + ", uprawnienia administratora: " +
              elevated);
}

// Firebird's guardian reports running before it has started the server; the
// last diagnosis waits for the server while the guardian runs, within a bound,
// rather than judging a workstation that is still starting.
void WaitForFirebirdServer(TfrmMain& form, ActionLog& log) {
    if (form.SerwerInfo()->WaitForFirebirdServerStart() == GuardedServerStart::TimedOut)
        log.Write("Serwer Firebird nie uruchomił się w ciągu 30 s od uruchomienia strażnika");
}

// The run holds the machine's lock from before its first change (the
// diagnosis of FormShow writes missing UDF libraries) to its end.
int RunSilent(TfrmMain& form, Platform& platform, ActionLog& log, VerdictLog& verdicts, const SilentPlatform& silent) {
    std::optional<TfrmMain::ChangeScope> change;
    try {
        change.emplace(form);
    } catch (const std::exception& e) {
        // Without the administrators' rights the machine's namespace is
        // closed too: that is the run's real trouble.
        if (platform.session.Elevated()) throw;
        log.Write(std::string("Brak uprawnień administratora (") + e.what() + "): nic nie zostało zmienione");
        return ExitElevationRequired;
    }
    if (!*change) {
        log.Write("Inna kopia programu zmienia teraz to stanowisko: nic nie zostało zmienione");
        return ExitAnotherCopyChanges;
    }
    try {
        form.FormShow();
        if (form.CloseRequested) {
            log.Write("Brak uprawnień administratora: nic nie zostało zmienione");
            return ExitElevationRequired;
        }
        form.btnZatwierdzClick();
        WaitForFirebirdServer(form, log);
        form.RefreshStatus();
        verdicts.WriteNow(form.LastDiagnosis(), "Ostatnia diagnoza");
        // "Restart needed" speaks for a workstation with nothing else wrong:
        // a problem that remains is the run's answer, the restart a note.
        if (!form.LastVerdictOk()) {
            if (silent.restartRequired)
                log.Write("Po usunięciu problemu wymagane jest także ponowne uruchomienie komputera");
            return ExitProblemRemains;
        }
        return silent.restartRequired ? ExitRestartRequired : ExitConfigured;
    } catch (const InstallerEndsRun& end) {
        return end.exitCode;
    }
}

// -AUTO asks, as the window does, when another copy holds the workstation.
int RunAutomaticAlone(TfrmMain& form, MessageBoxes& boxes) {
    std::optional<TfrmMain::ChangeScope> change;
    try {
        change.emplace(form);
    } catch (const std::exception& e) {
        form.ShowHandlerError(e);
        return ExitFailed;
    }
    if (!*change) return ExitAnotherCopyChanges;
    return RunAutomatic(form, boxes);
}

int RunStatus(const CommandLine& command, Platform& platform, ActionLog& log, VerdictLog& verdicts) {
    StatusReport report;
    report.version = ProgramVersion();
    std::optional<Diagnosis> diagnosis;
    bool partFailed = false;
    try {
        report.computer = platform.session.ComputerName();
    } catch (const std::exception& e) {
        // The diagnosis still runs: on standard output, or to a file named
        // by the path, the report needs no name of the computer.
        report.computer.clear();
        partFailed = true;
        report.error = std::string("Nie można odczytać nazwy komputera: ") + e.what();
        log.Write(*report.error);
    }
    try {
        const LocalTime now = platform.session.Now();
        report.time = IsoLocalTime(now, false);
        report.timeUtc = IsoUtcTime(UtcSeconds(now));
        report.windowsVersion = WindowsVersionText(platform);
        // The diagnosis sees only a view of the platform that cannot change anything.
        diagnosis = DiagnoseWithoutChanges(platform, &platform.network);
        verdicts.Observe(diagnosis);
    } catch (const std::exception& e) {
        report.error = (report.error ? *report.error + "; " : std::string()) + e.what();
        log.Write(std::string("Diagnoza nie powiodła się: ") + e.what());
    }
    if (diagnosis) DescribeDiagnosis(*diagnosis, report);
    try {
        report.ipv4 = platform.system.LocalHostAddresses();
    } catch (const std::exception& e) {
        // The report still goes out, saying what it lacks: a workstation that
        // reports nothing looks like one that was never started.
        partFailed = true;
        report.error = (report.error ? *report.error + "; " : std::string()) + e.what();
        log.Write(std::string("Część raportu nie powiodła się: ") + e.what());
    }
    // The code this run ends with once the report is written: a report that
    // cannot be written is not there to say otherwise.
    report.run.mode = "status";
    report.run.exitCode = !diagnosis || partFailed                ? ExitFailed
                          : diagnosis->verdict == Verdict::Ok ? ExitConfigured
                                                              : ExitProblemRemains;
    const std::string json = ToJson(report);
    try {
        if (command.statusPath) {
            const std::string target = StatusReportFile(platform, *command.statusPath, report.computer);
            WriteStatusReport(platform, target, json);
            log.Write("Raport zapisany: " + target);
        } else {
            platform.session.WriteStandardOutput(json);
        }
    } catch (const std::exception& e) {
        log.Write(std::string("Nie można zapisać raportu: ") + e.what());
        return ExitFailed;
    }
    return *report.run.exitCode;
}

int RunConfiguring(const CommandLine& command, Platform& platform, ActionLog& log, VerdictLog& verdicts,
                   const std::function<int(TfrmMain&)>& runWindow,
                   const std::function<void(TfrmMain&)>& onFormCreated) {
    std::optional<SilentPlatform> silent;
    if (command.mode == RunMode::Silent) silent.emplace(platform, log);
    LoggedPlatform logged(silent ? silent->platform() : platform, log, ExpectedInstallerSha256());
    TfrmMain form(logged.platform());
    form.OnStatusRefreshed = [&] { verdicts.Observe(form.LastDiagnosis()); };
    if (onFormCreated) onFormCreated(form);
    logged.SetExpectedDigest(form.Installer().InstallerSha256);
    switch (command.mode) {
    case RunMode::Silent:
        silent->openToLegacyClients = command.openToLegacyClients;
        form.Installer().cdAnswer = InstallerAcquisition::CdAnswer::WhereFound;
        form.Installer().UnattendedSwitches = silent->InstallerSwitches();
        form.InstallerBeforeSwitch = true;
        return RunSilent(form, logged.platform(), log, verdicts, *silent);
    case RunMode::Automatic:
        return RunAutomaticAlone(form, logged.platform().messages);
    default:
        return runWindow(form);
    }
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, Platform& platform,
                   const std::function<int(TfrmMain&)>& runWindow,
                   const std::function<void(TfrmMain&)>& onFormCreated) {
    const CommandLine command = ParseCommandLine(arguments);
    ActionLog log(platform.logFiles, platform.session, ModeName(command.mode), command.logPath);
    LogStart(log, platform.session);
    VerdictLog verdicts(log);
    int exitCode = ExitInvalidParameter;
    try {
        if (command.mode == RunMode::ExitAtOnce) {
            log.Write("Nieznany argument \"" + command.unknownArgument + "\": koniec bez zmian");
            exitCode = 0;
        } else if (command.mode == RunMode::InvalidArguments) {
            log.Write("Błędne argumenty wiersza poleceń: " + command.invalidReason);
        } else if (command.mode == RunMode::Status) {
            exitCode = RunStatus(command, platform, log, verdicts);
        } else if (command.mode == RunMode::Summary) {
            exitCode = RunSummary(command, platform, log);
        } else if (command.mode != RunMode::Silent && !platform.session.InteractiveDesktop()) {
            // The window and -AUTO's boxes would wait for somebody who is not
            // there, and the deployment tool with them.
            log.Write(std::string("Brak pulpitu interaktywnego (konto SYSTEM albo sesja usług): ") +
                      (command.mode == RunMode::Automatic ? "-AUTO zadaje pytania" : "okno programu") +
                      " nie zostanie otwarte, nic nie zostało zmienione");
        } else {
            exitCode = RunConfiguring(command, platform, log, verdicts, runWindow, onFormCreated);
        }
    } catch (const std::exception& e) {
        if (!Unattended(command.mode)) throw;
        log.Write(std::string("Błąd przerwał pracę: ") + e.what());
        exitCode = ExitFailed;
    } catch (...) {
        if (!Unattended(command.mode)) throw;
        log.Write("Błąd przerwał pracę: nieznany błąd");
        exitCode = ExitFailed;
    }
    log.Write("Koniec, kod wyjścia " + std::to_string(exitCode));
    return exitCode;
}
