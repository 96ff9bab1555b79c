#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "runs/action_log.h"
#include "platform/platform.h"

// How long a -SILENT run may take from its start, the download, the
// services' waits and the installer's run all counted: within the ten minutes
// a startup script is given by default, so the run still ends by itself,
// ends what it started and logs its end.
inline constexpr std::uint32_t SilentRunBoundMs = 9 * 60 * 1000;

// The installer's end, or the run's bound, stops the unattended run with this
// exit code; already logged. Not an error of the program: nothing else
// catches it.
struct InstallerEndsRun {
    int exitCode;
};

// The machine with nobody at it: no box, no progress window; each question is
// answered by a fixed rule, and the installer is waited for.
class SilentPlatform final : public MessageBoxes,
                             public WaitingWindow,
                             public Hashing,
                             public SystemInfo,
                             public MessagePump {
public:
    SilentPlatform(const Platform& inner, ActionLog& log);
    Platform& platform() { return platform_; }

    // -LEGACYCLIENTS: the server is opened to the 2.5 clients when it turns them away.
    bool openToLegacyClients = false;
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

    // The system's facts as they are; the pauses of every bounded wait, and
    // the windows' service between the download's pieces, end the run once
    // its bound has passed.
    Wow64Answer IsWow64Process() override { return inner_.system.IsWow64Process(); }
    OsVersion Version() override { return inner_.system.Version(); }
    std::uint32_t ProcessorCount() override { return inner_.system.ProcessorCount(); }
    std::string TempPath() override { return inner_.system.TempPath(); }
    std::string SystemDirectory() override { return inner_.system.SystemDirectory(); }
    std::vector<std::string> LocalHostAddresses() override { return inner_.system.LocalHostAddresses(); }
    std::uint64_t MonotonicMilliseconds() override { return inner_.system.MonotonicMilliseconds(); }
    void Pause(unsigned milliseconds) override;
    void ProcessMessages() override;

private:
    class WaitedHeldFile;
    void SetAsideSetupLog();
    void JudgeEnd(const std::string& file, RunningProgram& running);
    // What is left of the run's bound; at its end the run is logged as
    // ended there and stopped.
    std::uint32_t RemainingMs();
    void EndAtTheBound();
    Platform inner_;
    ActionLog& log_;
    std::uint64_t deadline_;
    Platform platform_;
    std::string setupLogPath_;
    // The installer's log as this run made it; read only through it.
    std::unique_ptr<MadeFile> setupLog_;
};

// The fixed answer to a box of the configuration when nobody is at the
// machine; `openToLegacyClients` (-LEGACYCLIENTS) decides the opening of the
// server to 2.5 clients. The CD question is the acquisition's to answer,
// by its search (InstallerAcquisition::CdAnswer::WhereFound).
int SilentAnswer(Question question, bool openToLegacyClients = false);
