#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/action_log.h"
#include "platform/platform.h"

// How long -SILENT waits for the installer it started.
inline constexpr std::uint32_t SilentInstallerWaitMs = 15 * 60 * 1000;

// The machine with nobody at it: no box, no progress window; each question is
// answered by a fixed rule, and the installer is waited for.
class SilentPlatform final : public MessageBoxes, public WaitingWindow, public Shell, public Hashing {
public:
    SilentPlatform(const Platform& inner, ActionLog& log);
    Platform& platform() { return platform_; }

    // Asked when the CD question comes: whether a CD-ROM drive holds the
    // installer. Without it the CD is never chosen.
    std::function<bool()> installerOnCd;
    // The exit code of the last installer waited for, when it ended in time.
    std::optional<std::uint32_t> lastInstallerExit;

    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override;
    void Hide() override;
    void Open(const std::string& file, const std::string& parameters) override;
    std::string FileSha256(const std::string& path) override;
    // The installer checked through a held handle is waited for as one
    // started by name, and stays held until it has been started.
    std::unique_ptr<HeldFile> Hold(const std::string& path) override;

private:
    class WaitedHeldFile;
    Platform inner_;
    ActionLog& log_;
    Platform platform_;
};

// The fixed answer to a box of the configuration when nobody is at the
// machine; `installerOnCd` decides the CD question.
int SilentAnswer(const std::string& text, const std::string& caption, unsigned flags,
                 const std::function<bool()>& installerOnCd);
