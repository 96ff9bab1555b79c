#include "app/program_run.h"

#include <algorithm>
#include <cctype>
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
#include "platform/errors.h"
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
        verdicts.WriteNow(form, "Ostatnia diagnoza");
        if (silent.restartRequired) return ExitRestartRequired;
        return form.lKom.Caption == "OK" ? ExitConfigured : ExitProblemRemains;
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

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool EndsWithJson(const std::string& path) {
    return path.size() >= 5 && EqualsIgnoringCase(path.substr(path.size() - 5), ".json");
}

// A share that is not up yet at boot must not turn the folder's name into a
// file that every workstation then overwrites: a folder that cannot be
// reached is an error, and nothing is written anywhere else.
std::string ReportTarget(Platform& platform, const std::string& path, const std::string& computer) {
    if (EndsWithJson(path)) return path;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    if (!platform.files.DirectoryExists(folder))
        throw PlatformError("folder \"" + path + "\" nie istnieje albo jest niedostępny");
    return StatusReportTarget(path, computer);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A run of this computer killed between the write and the rename left its
// temporary file, or somebody planted a link under such a name: both go
// before the new one is made (a run still writing holds its own open).
void RemoveLeftTemporaries(Platform& platform, const std::string& target) {
    std::vector<std::string> left;
    try {
        // The wildcard also matches short names: each name is checked whole.
        const std::string start = target.substr(FolderOf(target).size()) + ".";
        const auto ours = [&](const std::string& name) {
            return name.size() > start.size() + 4 && EqualsIgnoringCase(name.substr(0, start.size()), start) &&
                   EqualsIgnoringCase(name.substr(name.size() - 4), ".tmp");
        };
        platform.drives.VisitEntries(target + ".*.tmp", [&](const FolderEntry& entry) {
            if (!entry.directory && ours(entry.name)) left.push_back(FolderOf(target) + entry.name);
            return true;
        });
        for (const std::string& file : left) platform.files.RemoveFile(file);
    } catch (const std::exception&) {
        // What cannot be listed or removed now is tried again by the next run.
    }
}

// A program reading the old report holds it open for a moment: the rename
// waits for it, within a bound, rather than failing the report.
void RenameOverRetrying(Platform& platform, const std::string& from, const std::string& to) {
    constexpr unsigned StepMs = 100;
    constexpr std::uint64_t BoundMs = 2000;
    const std::uint64_t start = platform.system.MonotonicMilliseconds();
    for (;;) {
        try {
            platform.files.RenameOver(from, to);
            return;
        } catch (const PlatformError&) {
            if (platform.system.MonotonicMilliseconds() - start >= BoundMs) throw;
        }
        platform.system.Pause(StepMs);
    }
}

// Written beside its final name, as a new file that a link planted under its
// name cannot redirect, flushed, and renamed over the old report, so a
// program reading the share never sees half a report.
void WriteReport(Platform& platform, const std::string& target, const std::string& json) {
    const std::string temporary = target + "." + std::to_string(platform.session.ProcessId()) + ".tmp";
    RemoveLeftTemporaries(platform, target);
    try {
        platform.files.CreateNewFile(temporary, std::vector<std::uint8_t>(json.begin(), json.end()));
        RenameOverRetrying(platform, temporary, target);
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
    bool partFailed = false;
    try {
        CollectStatus(form, unchanging.platform(), report);
    } catch (const std::exception& e) {
        // The report still goes out, saying what it lacks: a workstation that
        // reports nothing looks like one that was never started.
        partFailed = true;
        report.error = (report.error ? *report.error + "; " : std::string()) + e.what();
        log.Write(std::string("Część raportu nie powiodła się: ") + e.what());
    }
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
    if (!report.verdict || partFailed) return ExitFailed;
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
        form.UnattendedSwitches = silent->InstallerSwitches();
        return RunSilent(form, logged.platform(), log, verdicts, *silent);
    case RunMode::Automatic:
        return RunAutomaticAlone(form, logged.platform().messages);
    default:
        return runWindow(form);
    }
}

// Nobody is there to answer a box in these ways: whatever escapes, from the
// making of the form to the last part of the report, is logged and ends the
// run with 1.
bool Unattended(RunMode mode) { return mode == RunMode::Silent || mode == RunMode::Status; }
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
            exitCode = RunStatus(command, platform, log, verdicts, onFormCreated);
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
