#include <gtest/gtest.h>

#include "runs/command_line.h"
#include "runs/program.h"
#include "app/uMain.h"
#include "platform/errors.h"
#include "tests/support/simulated_windows.h"

namespace {
TEST(CommandLine, StartModeForEveryShapeOfArguments) {
    struct Case {
        std::vector<std::string> args;
        StartMode mode;
    } cases[] = {
        {{}, StartMode::Interactive},
        {{"-AUTO", "x"}, StartMode::Interactive},
        {{"a", "b", "c"}, StartMode::Interactive},
        {{"-AUTO"}, StartMode::Automatic},
        {{"/AUTO"}, StartMode::Automatic},
        {{"-auto"}, StartMode::Automatic},
        {{"/Auto"}, StartMode::Automatic},
        {{"-aUtO"}, StartMode::Automatic},
        {{"AUTO"}, StartMode::ExitAtOnce},
        {{"-AUTOX"}, StartMode::ExitAtOnce},
        {{"-AUT"}, StartMode::ExitAtOnce},
        {{"-"}, StartMode::ExitAtOnce},
        {{"x"}, StartMode::ExitAtOnce},
        {{""}, StartMode::ExitAtOnce},
        {{"\\AUTO"}, StartMode::ExitAtOnce},
        {{"-/UTO"}, StartMode::ExitAtOnce},
        {{"--UTO"}, StartMode::ExitAtOnce},
        {{"-AUTÓ"}, StartMode::ExitAtOnce},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        EXPECT_EQ(StartModeFor(c.args), c.mode);
    }
}

struct AutomaticWay : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
};

TEST_F(AutomaticWay, RunsFormShowThenConfigurationAndEndsWithZero) {
    TfrmMain form(platform);
    EXPECT_EQ(RunAutomatic(form, windows), 0);
    // Nothing installed: the configuration asks to install, and the answer is No.
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Program zainstaluje serwer Firebird.\rCzy kontynuować?");
    EXPECT_EQ(windows.calls.front(), "OpenWithAllAccess");
}

TEST_F(AutomaticWay, FailedRightsCheckStillLeavesAnUndiagnosedWindowForTheConfiguration) {
    windows.allAccessRefused = "Odmowa dostępu.\r\n";
    TfrmMain form(platform);
    EXPECT_EQ(RunAutomatic(form, windows), 0);
    ASSERT_EQ(windows.shownBoxes.size(), 2u);
    EXPECT_EQ(windows.shownBoxes[0].caption, "Błąd");
    EXPECT_EQ(windows.shownBoxes[1].caption, "Pytanie");
    EXPECT_EQ(form.edPath.Text, "");
    EXPECT_EQ(form.lKom.Caption, "lKom");
}

TEST_F(AutomaticWay, AnEscapingErrorShowsTheApplicationBoxAndEndsWithOne) {
    windows.SetRegistryDword(RootKey::LocalMachine,
                             "Software\\Firebird Project\\Firebird Server\\Instances", "DefaultInstance");
    TfrmMain form(platform);
    EXPECT_EQ(RunAutomatic(form, windows), 1);
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].caption, "Ustawnik");
    EXPECT_EQ(windows.shownBoxes[0].flags, mb::IconError);
    EXPECT_EQ(windows.shownBoxes[0].text, "Invalid data type for 'DefaultInstance'");
}

TEST(ApplicationError, BoxCarriesTheErrorTextUnderTheApplicationTitle) {
    SimulatedWindows windows;
    ShowApplicationError(windows, PlatformError("Brak dostępu do pliku"));
    ASSERT_EQ(windows.shownBoxes.size(), 1u);
    EXPECT_EQ(windows.shownBoxes[0].text, "Brak dostępu do pliku");
    EXPECT_EQ(windows.shownBoxes[0].caption, "Ustawnik");
}
}  // namespace

// The command line is split as the shell's CommandLineToArgvW splits it: the
// paths an administrator quotes, backslashes before quotes, and the
// doubled and tripled quotes.
TEST(CommandLine, SplitLikeTheSystemsShell) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"Ustawnik.exe", {}},
        {"\"C:\\Program Files\\Ustawnik.exe\"   ", {}},
        {"\"C:\\Program Files\\Ustawnik.exe\"-STATUS", {"-STATUS"}},
        {"C:\\U.exe -SUMMARY=\"\\\\serwer\\raporty ze stanowisk\\\\\" -OUT=C:\\wyniki",
         {"-SUMMARY=\\\\serwer\\raporty ze stanowisk\\", "-OUT=C:\\wyniki"}},
        {"u \"abc\" d e", {"abc", "d", "e"}},
        {"u a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
        {"u a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
        {"u a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
        {"u a\"b\"\" c d", {"ab\"", "c", "d"}},
        {"u \"\"\"a\"\"\" b", {"\"a\"", "b"}},
        {"u \"\" x\t\ty", {"", "x", "y"}},
        {"u \"a b", {"a b"}},
        {"u \"Zażółć gęślą\"", {"Zażółć gęślą"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}
