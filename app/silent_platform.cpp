#include "app/silent_platform.h"

#include "app/forwarding_held_file.h"
#include "app/silent_installer.h"
#include "platform/errors.h"
#include "platform/message_box.h"

namespace {
constexpr const char* CdQuestionStart = "Serwer Firebird może być uruchomiony z płyty CD lub z internetu.";
constexpr const char* DownloadQuestion = "Czy chcesz pobrać serwer Firebird z internetu?";
constexpr const char* RepairQuestionStart = "Włączono tryp NAPRAWY";
// An installer that is not the maker's file is never started unattended.
constexpr const char* RunAnywayEnd = "\rUruchomić mimo to?";
constexpr std::size_t SetupLogReadBytes = 4 * 1024 * 1024;
// The configuration's own questions: each leads to the target state.
const char* const ConfigurationQuestionStarts[] = {
    "Na komputerze wykryto działający serwer Interbase.",
    "Na komputerze wykryto działający serwer Interbase i brak zainstalowanego serwera Firebird.",
    "Należy uruchomić serwer Firebird.",
    "Program zainstaluje serwer Firebird.",
};

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

int SilentAnswer(const std::string& text, const std::string& caption, unsigned flags,
                 const std::function<bool()>& installerOnCd) {
    if ((flags & 0xF) != mb::YesNo) return mb::IdOk;
    const auto yesIf = [](bool yes) { return yes ? mb::IdYes : mb::IdNo; };
    if (EndsWith(text, RunAnywayEnd)) return mb::IdNo;
    if (caption == "Uwaga") return mb::IdYes;  // the switch's warnings before closing a server
    if (StartsWith(text, RepairQuestionStart)) return mb::IdNo;
    if (StartsWith(text, CdQuestionStart)) return yesIf(installerOnCd && installerOnCd());
    if (text == DownloadQuestion) return mb::IdYes;
    for (const char* start : ConfigurationQuestionStarts)
        if (StartsWith(text, start)) return mb::IdYes;
    // A question no rule knows is declined: nothing is done on a guess.
    return mb::IdNo;
}

SilentPlatform::SilentPlatform(const Platform& inner, ActionLog& log)
    : inner_(inner), log_(log), platform_(Platform::Of(*this, inner_)) {}

int SilentPlatform::Show(const std::string& text, const std::string& caption, unsigned flags) {
    return SilentAnswer(text, caption, flags, installerOnCd);
}

void SilentPlatform::Show(const std::string&, bool) {}
void SilentPlatform::SetProgress(int) {}
void SilentPlatform::Hide() {}

void SilentPlatform::Open(const std::string& file, const std::string& parameters) {
    const ProgramExit exit = inner_.programWaits.StartAndWait(file, parameters, SilentInstallerWaitMs);
    if (exit.finished) {
        lastInstallerExit = exit.exitCode;
        log_.Write("Instalator " + file + " zakończył pracę z kodem " + std::to_string(exit.exitCode));
    } else {
        lastInstallerExit.reset();
        log_.Write("Instalator " + file + " nie zakończył pracy w ciągu " +
                   std::to_string(SilentInstallerWaitMs / 60'000) + " minut; dalej bez czekania");
    }
}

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

// A log of an earlier installer must not speak for this one.
void SilentPlatform::SetAsideSetupLog() {
    if (setupLogPath_.empty()) return;
    try {
        if (inner_.logFiles.FileSize(setupLogPath_) > 0)
            inner_.logFiles.Rotate(setupLogPath_, ActionLog::OlderName(setupLogPath_));
    } catch (const PlatformError& e) {
        log_.Write("Nie można odłożyć dziennika instalatora " + setupLogPath_ + ": " + e.what());
    }
}

void SilentPlatform::JudgeEnd(const std::string& file, RunningProgram& running) {
    const ProgramExit exit = running.Wait(SilentInstallerWaitMs);
    lastInstallerExit.reset();
    if (exit.finished) lastInstallerExit = exit.exitCode;
    std::optional<std::string> setupLog;
    if (exit.finished && exit.exitCode == 0 && !setupLogPath_.empty()) {
        try {
            setupLog = inner_.logFiles.ReadStart(setupLogPath_, SetupLogReadBytes);
        } catch (const PlatformError& e) {
            log_.Write("Nie można odczytać dziennika instalatora " + setupLogPath_ + ": " + e.what());
        }
    }
    const InstallerOutcome outcome = JudgeInstaller(file, exit, setupLog, SilentInstallerWaitMs);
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
