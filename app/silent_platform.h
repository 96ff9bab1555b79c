#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/action_log.h"
#include "platform/platform.h"

// How long -SILENT waits for the installer it started: within the ten
// minutes a startup script is given by default, so the run still logs its
// end.
inline constexpr std::uint32_t SilentInstallerWaitMs = 9 * 60 * 1000;

// The installer's end stops the unattended run with this exit code; already
// logged. Not an error of the program: nothing else catches it.
struct InstallerEndsRun {
    int exitCode;
};

// The machine with nobody at it: no box, no progress window; each question is
// answered by a fixed rule, and the installer is waited for.
class SilentPlatform final : public MessageBoxes, public WaitingWindow, public Hashing {
public:
    SilentPlatform(const Platform& inner, ActionLog& log);
    Platform& platform() { return platform_; }

    // Asked when the CD question comes: whether a CD-ROM drive holds the
    // installer. Without it the CD is never chosen.
    std::function<bool()> installerOnCd;
    // The exit code of the last installer waited for, when it ended in time.
    std::optional<std::uint32_t> lastInstallerExit;
    // An installer ended well but the machine must restart to complete it.
    bool restartRequired = false;

    // The installer's switches for this way of running, its log in the
    // machine's folder of the program's data.
    std::string InstallerSwitches();

    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    int Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) override;
    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override;
    void Hide() override;
    std::string FileSha256(const std::string& path) override;
    // The installer started through a held handle is waited for through the
    // process that start gives, and its end judged.
    std::unique_ptr<HeldFile> Hold(const std::string& path) override;

private:
    class WaitedHeldFile;
    void SetAsideSetupLog();
    void JudgeEnd(const std::string& file, RunningProgram& running);
    Platform inner_;
    ActionLog& log_;
    Platform platform_;
    std::string setupLogPath_;
};

// The fixed answer to a box of the configuration when nobody is at the
// machine; `installerOnCd` decides the CD question.
int SilentAnswer(Question question, const std::function<bool()>& installerOnCd);
