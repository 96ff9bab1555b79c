#include "runs/silent_installer.h"

#include <algorithm>

#include "runs/program_run.h"
#include "common/letter_case.h"

namespace {
// The installer's exit codes as its maker documents them.
constexpr std::uint32_t RestartNeededBeforeInstall = 8;

std::string Meaning(std::uint32_t code) {
    switch (code) {
    case 1: return "instalator nie mógł się uruchomić";
    case 2: return "instalację anulowano przed jej rozpoczęciem";
    case 3: return "błąd krytyczny podczas przygotowania instalacji";
    case 4: return "błąd krytyczny podczas instalacji";
    case 5: return "instalację anulowano w jej trakcie";
    case 6: return "instalator został przerwany";
    case 7: return "instalator stwierdził, że instalacji nie można wykonać";
    case RestartNeededBeforeInstall: return "instalacji nie można wykonać przed ponownym uruchomieniem komputera";
    default: return "nieznany kod";
    }
}

std::string Trimmed(const std::string& s) {
    const auto blank = [](unsigned char c) { return c <= 32; };
    const auto first = std::find_if_not(s.begin(), s.end(), blank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}
}  // namespace

std::string SilentInstallerSwitches(const std::string& setupLogPath) {
    std::string switches = "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /COPYFBCLIENT";
    if (setupLogPath.empty()) return switches;
    const bool blanks = setupLogPath.find_first_of(" \t") != std::string::npos;
    return switches + " /LOG=" + (blanks ? "\"" + setupLogPath + "\"" : setupLogPath);
}

bool SetupLogAsksForRestart(const std::string& setupLog) {
    std::size_t start = 0;
    while (start < setupLog.size()) {
        std::size_t end = setupLog.find('\n', start);
        if (end == std::string::npos) end = setupLog.size();
        const std::string line = AsciiLowered(Trimmed(setupLog.substr(start, end - start)));
        const std::size_t question = line.rfind('?');
        if (line.find("restart") != std::string::npos && question != std::string::npos &&
            Trimmed(line.substr(question + 1)) == "yes")
            return true;
        start = end + 1;
    }
    return false;
}

InstallerOutcome JudgeInstaller(const std::string& file, const ProgramExit& exit,
                                const std::optional<std::string>& setupLog, std::uint32_t waitedMs) {
    const std::string installer = "Instalator " + file;
    if (!exit.finished)
        return {true, ExitFailed, false,
                installer + " nie zakończył pracy w ciągu " + std::to_string(waitedMs / 60'000) +
                    " minut od startu programu; praca przerwana"};
    const std::string ended = installer + " zakończył pracę z kodem " + std::to_string(exit.exitCode);
    if (exit.exitCode == RestartNeededBeforeInstall)
        return {true, ExitRestartRequired, false,
                ended + " (" + Meaning(exit.exitCode) + "); wymagane ponowne uruchomienie komputera"};
    if (exit.exitCode != 0) return {true, ExitFailed, false, ended + " (" + Meaning(exit.exitCode) + ")"};
    if (setupLog && SetupLogAsksForRestart(*setupLog))
        return {false, 0, true, ended + "; według jego dziennika wymagane ponowne uruchomienie komputera"};
    return {false, 0, false, ended};
}
