#include "runs/silent_platform.h"

#include <algorithm>

#include "runs/forwarding_held_file.h"
#include "runs/program_run.h"
#include "runs/silent_installer.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "view/questions.h"

namespace {
constexpr std::size_t SetupLogReadBytes = 4 * 1024 * 1024;
}  // namespace

int SilentAnswer(Question question, bool openToLegacyClients) {
    switch (question) {
    // The configuration's own questions and the switch's warnings: each
    // leads to the target state.
    case Question::StopInterBase:
    case Question::StopInterBaseAndInstall:
    case Question::StartFirebird:
    case Question::InstallFirebird:
    case Question::CloseRunningServer:
    case Question::DownloadInstaller: return mb::IdYes;
    // Never on a guess: no repair, no CD that was not looked at, and no
    // installer that is not the maker's file.
    case Question::InstallerOnCd:
    case Question::RepairMode:
    case Question::StartUnknownInstaller:
    case Question::StartUncheckedInstaller: return mb::IdNo;
    // It weakens the server's security: only when the run was told to.
    case Question::OpenToLegacyClients: return openToLegacyClients ? mb::IdYes : mb::IdNo;
    }
    return mb::IdNo;
}

SilentPlatform::SilentPlatform(const Platform& inner, ActionLog& log)
    : inner_(inner),
      log_(log),
      deadline_(inner_.system.MonotonicMilliseconds() + SilentRunBoundMs),
      platform_(Platform::Of(*this, inner_)) {}

std::uint32_t SilentPlatform::RemainingMs() {
    const std::uint64_t now = inner_.system.MonotonicMilliseconds();
    return now >= deadline_ ? 0 : static_cast<std::uint32_t>(deadline_ - now);
}

void SilentPlatform::EndAtTheBound() {
    log_.Write("Minęło " + std::to_string(SilentRunBoundMs / 60'000) +
               " minut od startu programu: praca przerwana, zanim skończył ją system uruchamiający");
    throw InstallerEndsRun{ExitFailed};
}

void SilentPlatform::Pause(unsigned milliseconds) {
    const std::uint32_t remaining = RemainingMs();
    if (remaining == 0) EndAtTheBound();
    inner_.system.Pause(std::min<std::uint32_t>(milliseconds, remaining));
}

void SilentPlatform::ProcessMessages() {
    if (RemainingMs() == 0) EndAtTheBound();
    inner_.pump.ProcessMessages();
}

// A box that is no named question is information or an error: OK; a
// question no name covers is declined, nothing is done on a guess.
int SilentPlatform::Show(const std::string&, const std::string&, unsigned flags) {
    return (flags & 0xF) == mb::YesNo ? mb::IdNo : mb::IdOk;
}

int SilentPlatform::Ask(Question question, const std::string&, const std::string&, unsigned) {
    return SilentAnswer(question, openToLegacyClients);
}

void SilentPlatform::Show(const std::string&, bool) {}
void SilentPlatform::SetProgress(int) {}
void SilentPlatform::Hide() {}

std::string SilentPlatform::FileSha256(const std::string& path) { return inner_.hashing.FileSha256(path); }

// The setup log goes beside the action log's default place, a folder only
// administrators can write, whatever -LOG= chose: the installer runs as SYSTEM
// and would write through a link planted in a folder a user can write.
std::string SilentPlatform::InstallerSwitches() {
    try {
        setupLogPath_ = inner_.logFiles.CommonDataFolder() + "\\Ustawnik\\instalator.log";
    } catch (const PlatformError& e) {
        setupLogPath_.clear();
        log_.Write(std::string("Instalator bez dziennika: ") + e.what());
    }
    return SilentInstallerSwitches(setupLogPath_);
}

// The installer's log is made new for each installer, by the program: a
// file left under its name (an earlier installer's, or one a user put there
// saying "restart needed") is moved aside and never read as this one's.
void SilentPlatform::SetAsideSetupLog() {
    setupLog_.reset();
    if (setupLogPath_.empty()) return;
    try {
        try {
            setupLog_ = inner_.logFiles.CreateNew(setupLogPath_);
        } catch (const PlatformError&) {
            inner_.logFiles.Rotate(setupLogPath_, ActionLog::OlderName(setupLogPath_));
            setupLog_ = inner_.logFiles.CreateNew(setupLogPath_);
        }
    } catch (const PlatformError& e) {
        log_.Write("Nie można utworzyć nowego dziennika instalatora " + setupLogPath_ + ": " + e.what());
    }
}

// An installer still running at the run's bound is ended with every program
// it started: nothing is left running that nobody tracks.
void SilentPlatform::JudgeEnd(const std::string& file, RunningProgram& running) {
    const ProgramExit exit = running.Wait(RemainingMs());
    lastInstallerExit.reset();
    if (exit.finished) lastInstallerExit = exit.exitCode;
    std::optional<std::string> setupLog;
    if (exit.finished && exit.exitCode == 0 && setupLog_) {
        try {
            setupLog = setupLog_->ReadStart(SetupLogReadBytes);
        } catch (const PlatformError& e) {
            log_.Write("Nie można odczytać dziennika instalatora " + setupLogPath_ + ": " + e.what());
        }
    }
    InstallerOutcome outcome = JudgeInstaller(file, exit, setupLog, SilentRunBoundMs);
    if (!exit.finished) {
        try {
            running.EndTree();
            outcome.logLine += "; zakończono go razem z programami, które uruchomił";
        } catch (const PlatformError& e) {
            outcome.logLine += std::string("; nie można go zakończyć: ") + e.what();
        }
    }
    log_.Write(outcome.logLine);
    if (outcome.restartRequired) restartRequired = true;
    if (outcome.endsRun) throw InstallerEndsRun{outcome.exitCode};
}

// Started through the handle that holds it, never again by its name (a
// junction above it could lead the name elsewhere), and waited for through
// the process that start gives.
class SilentPlatform::WaitedHeldFile final : public ForwardingHeldFile {
public:
    WaitedHeldFile(SilentPlatform& owner, std::unique_ptr<HeldFile> inner, const std::string& path)
        : ForwardingHeldFile(std::move(inner), path), owner_(owner) {}
    std::unique_ptr<RunningProgram> Start(const std::string& parameters) override {
        owner_.SetAsideSetupLog();
        auto running = ForwardingHeldFile::Start(parameters);
        owner_.JudgeEnd(Path(), *running);
        return running;
    }

private:
    SilentPlatform& owner_;
};

std::unique_ptr<HeldFile> SilentPlatform::Hold(const std::string& path) {
    return std::make_unique<WaitedHeldFile>(*this, inner_.hashing.Hold(path), path);
}
