#include "app/silent_platform.h"

#include "app/forwarding_held_file.h"
#include "platform/message_box.h"

namespace {
constexpr const char* CdQuestionStart = "Serwer Firebird może być uruchomiony z płyty CD lub z internetu.";
constexpr const char* DownloadQuestion = "Czy chcesz pobrać serwer Firebird z internetu?";
constexpr const char* RepairQuestionStart = "Włączono tryp NAPRAWY";
// The configuration's own questions: each leads to the target state.
const char* const ConfigurationQuestionStarts[] = {
    "Na komputerze wykryto działający serwer Interbase.",
    "Na komputerze wykryto działający serwer Interbase i brak zainstalowanego serwera Firebird.",
    "Należy uruchomić serwer Firebird.",
    "Program zainstaluje serwer Firebird.",
};

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }
}  // namespace

int SilentAnswer(const std::string& text, const std::string& caption, unsigned flags,
                 const std::function<bool()>& installerOnCd) {
    if ((flags & 0xF) != mb::YesNo) return mb::IdOk;
    const auto yesIf = [](bool yes) { return yes ? mb::IdYes : mb::IdNo; };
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
        log_.Write("Instalator " + file + " nie zakończył pracy w ciągu 15 minut; dalej bez czekania");
    }
}

std::string SilentPlatform::FileSha256(const std::string& path) { return inner_.hashing.FileSha256(path); }

// Started by its name while the inner handle still holds it: nobody can
// write, delete or rename the file in between, and the process handle that
// the wait needs comes from the same start as a file started by name.
class SilentPlatform::WaitedHeldFile final : public ForwardingHeldFile {
public:
    WaitedHeldFile(SilentPlatform& owner, std::unique_ptr<HeldFile> inner, const std::string& path)
        : ForwardingHeldFile(std::move(inner), path), owner_(owner) {}
    void Start(const std::string& parameters) override { owner_.Open(Path(), parameters); }

private:
    SilentPlatform& owner_;
};

std::unique_ptr<HeldFile> SilentPlatform::Hold(const std::string& path) {
    return std::make_unique<WaitedHeldFile>(*this, inner_.hashing.Hold(path), path);
}
