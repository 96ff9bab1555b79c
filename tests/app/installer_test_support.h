#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/uMain.h"
#include "tests/support/sha256.h"
#include "tests/support/simulated_windows.h"

// A workstation with nothing installed, a temporary folder and the questions
// of the installer's flow answered from a script.
namespace installer_test {
inline const std::string TempDir = "C:\\Users\\admin\\AppData\\Local\\Temp";
inline const std::string InTemp = TempDir + "\\firebird-2.5.1.exe";
// The administrators' folder every installer is checked and started from.
inline const std::string AdminDir = "C:\\ProgramData\\Ustawnik\\instalator";
inline const std::string InAdmin = AdminDir + "\\firebird-2.5.1.exe";
// The question before a file that is not the known installer is started.
inline std::string UnknownQuestion(const std::string& source) {
    return "Plik \"" + source +
           "\" nie jest instalatorem serwera Firebird znanym programowi: jego suma kontrolna SHA-256 jest inna niż "
           "oczekiwana.\rUruchomić mimo to?";
}
inline const std::string CdQuestion =
    "Serwer Firebird może być uruchomiony z płyty CD lub z internetu.\r"
    "Zaleca się instalację z płyty CD firmy Dalmor, gdyż przebiega ona szybciej.\r"
    "Czy płyta CD została umieszona w napędzie?";
inline const std::string DownloadQuestion = "Czy chcesz pobrać serwer Firebird z internetu?";
inline const std::string RepairQuestion = "Włączono tryp NAPRAWY\rCzy chcesz kontynuować?";

inline std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed = 7) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31);
    return b;
}

struct InstallerWorld {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain form{platform};
    std::vector<std::uint8_t> installer = Bytes(1000);

    InstallerWorld() {
        windows.AddDirectory(TempDir);
        form.Installer().InstallerSha256 = Sha256Hex(installer);
        windows.httpAnswer.body = installer;
    }
    void Answer(std::initializer_list<int> answers) { windows.boxAnswers.assign(answers); }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& b : windows.shownBoxes) texts.push_back(b.text);
        return texts;
    }
    // Every diagnosis looks for a classic server first.
    bool Refreshed() const {
        return std::any_of(windows.calls.begin(), windows.calls.end(), [](const std::string& c) {
            return c.starts_with("FileExists") && c.ends_with("b_inet_server.exe");
        });
    }
    std::vector<std::string> Started() const {
        std::vector<std::string> s;
        for (const auto& p : windows.startedPrograms) s.push_back(p.file + " " + p.parameters);
        return s;
    }
};

struct InstallerFlow : ::testing::Test, InstallerWorld {};
}  // namespace installer_test
