#include "app/program_run.h"

#include <exception>
#include <optional>

#include "app/action_log.h"
#include "app/command_line.h"
#include "installer/installer.h"
#include "app/logged_platform.h"
#include "app/program.h"
#include "app/silent_platform.h"
#include "app/status_report.h"
#include "app/uMain.h"
#include "app/unchanging_platform.h"
#include "app/verdict_log.h"
#include "platform/drives.h"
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

// Whether a CD-ROM drive holds the installer: the CD question is answered
// Yes only then, so a drive with no disc does not stand in for the download.
bool InstallerOnCd(TfrmMain& form, Platform& platform) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (platform.drives.DriveType(root) != drive::CdRom) continue;
        std::string found;
        form.FindInstaller(root, found);
        if (!found.empty()) return true;
    }
    return false;
}

// Firebird's guardian reports running before it has started the server; the
// last diagnosis waits for the server while the guardian runs, within a bound,
// rather than judging a workstation that is still starting.
void WaitForFirebirdServer(TfrmMain& form, ActionLog& log) {
    if (form.SerwerInfo()->WaitForFirebirdServerStart() == GuardedServerStart::TimedOut)
        log.Write("Serwer Firebird nie uruchomił się w ciągu 30 s od uruchomienia strażnika");
}

int RunSilent(TfrmMain& form, Platform&, ActionLog& log, VerdictLog& verdicts) {
    try {
        form.FormShow();
        if (form.CloseRequested) {
            log.Write("Brak uprawnień administratora: nic nie zostało zmienione");
            return ExitElevationRequired;
        }
        form.btnZatwierdzClick();
        WaitForFirebirdServer(form, log);
        form.RefreshStatus();
        verdicts.WriteNow(form, "Ostatnia diagnoza");
        return form.lKom.Caption == "OK" ? ExitConfigured : ExitProblemRemains;
    } catch (const std::exception& e) {
        log.Write(std::string("Błąd przerwał pracę: ") + e.what());
        return ExitFailed;
    }
}

std::string ReportTarget(Platform& platform, const std::string& path, const std::string& computer) {
    const bool folder = !path.empty() && path.back() != '\\' && platform.files.DirectoryExists(path);
    return StatusReportTarget(path, folder, computer);
}

// Written beside its final name and renamed over it, so a program reading
// the share never sees half a report.
void WriteReport(Platform& platform, const std::string& target, const std::string& json) {
    const std::string temporary = target + "." + std::to_string(platform.session.ProcessId()) + ".tmp";
    try {
        platform.files.WriteWholeFile(temporary, std::vector<std::uint8_t>(json.begin(), json.end()));
        platform.files.RenameOver(temporary, target);
    } catch (...) {
        try {
            platform.files.RemoveFile(temporary);
        } catch (...) {
        }
        throw;
    }
}

int RunStatus(const CommandLine& command, Platform& platform, ActionLog& log, VerdictLog& verdicts,
              const std::function<void(TfrmMain&)>& onFormCreated) {
    UnchangingPlatform unchanging(platform);
    TfrmMain form(unchanging.platform());
    form.OnStatusRefreshed = [&] { verdicts.Observe(form); };
    if (onFormCreated) onFormCreated(form);
    StatusReport report;
    report.version = ProgramVersion();
    try {
        report.computer = platform.session.ComputerName();
        report.time = IsoLocalTime(platform.session.Now(), false);
        // One pass, as the window's: the folder from the registry, then the diagnosis.
        form.cbSerwerChange();
        report.verdict = form.lKom.Caption;
        report.findings = form.mKomunikaty.Lines;
    } catch (const std::exception& e) {
        report.error = e.what();
        log.Write(std::string("Diagnoza nie powiodła się: ") + e.what());
    }
    report.messages = unchanging.boxes;
    CollectStatus(form, unchanging.platform(), report);
    const std::string json = ToJson(report);
    try {
        if (command.statusPath) {
            const std::string target = ReportTarget(platform, *command.statusPath, report.computer);
            WriteReport(platform, target, json);
            log.Write("Raport zapisany: " + target);
        } else {
            platform.session.WriteStandardOutput(json);
        }
    } catch (const std::exception& e) {
        log.Write(std::string("Nie można zapisać raportu: ") + e.what());
        return ExitFailed;
    }
    if (!report.verdict) return ExitFailed;
    return *report.verdict == "OK" ? ExitConfigured : ExitProblemRemains;
}

int RunConfiguring(const CommandLine& command, Platform& platform, ActionLog& log, VerdictLog& verdicts,
                   const std::function<int(TfrmMain&)>& runWindow,
                   const std::function<void(TfrmMain&)>& onFormCreated) {
    std::optional<SilentPlatform> silent;
    if (command.mode == RunMode::Silent) silent.emplace(platform, log);
    LoggedPlatform logged(silent ? silent->platform() : platform, log, ExpectedInstallerSha256());
    TfrmMain form(logged.platform());
    form.OnStatusRefreshed = [&] { verdicts.Observe(form); };
    if (onFormCreated) onFormCreated(form);
    logged.SetExpectedDigest(form.InstallerSha256);
    switch (command.mode) {
    case RunMode::Silent:
        silent->installerOnCd = [&] { return InstallerOnCd(form, logged.platform()); };
        return RunSilent(form, logged.platform(), log, verdicts);
    case RunMode::Automatic:
        return RunAutomatic(form, logged.platform().messages);
    default:
        return runWindow(form);
    }
}
}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, Platform& platform,
                   const std::function<int(TfrmMain&)>& runWindow,
                   const std::function<void(TfrmMain&)>& onFormCreated) {
    const CommandLine command = ParseCommandLine(arguments);
    if (command.mode == RunMode::ExitAtOnce) return 0;
    ActionLog log(platform.logFiles, platform.session, ModeName(command.mode), command.logPath);
    LogStart(log, platform.session);
    VerdictLog verdicts(log);
    int exitCode = ExitInvalidParameter;
    if (command.mode == RunMode::InvalidArguments)
        log.Write("Błędne argumenty wiersza poleceń: " + command.invalidReason);
    else if (command.mode == RunMode::Status)
        exitCode = RunStatus(command, platform, log, verdicts, onFormCreated);
    else
        exitCode = RunConfiguring(command, platform, log, verdicts, runWindow, onFormCreated);
    log.Write("Koniec, kod wyjścia " + std::to_string(exitCode));
    return exitCode;
}
