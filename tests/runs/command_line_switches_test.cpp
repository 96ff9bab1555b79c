#include <gtest/gtest.h>

#include <utility>

#include "runs/command_line.h"
#include "runs/program.h"

namespace {
struct Case {
    std::vector<std::string> args;
    RunMode mode;
    std::optional<std::string> status = std::nullopt;
    std::optional<std::string> log = std::nullopt;
};

std::string Describe(const std::vector<std::string>& args) {
    std::string out = "(";
    for (const auto& a : args) out += "[" + a + "]";
    return out + ")";
}

TEST(CommandLineSwitches, EveryShapeOfArgumentsInOneTable) {
    const Case cases[] = {
        // The old rule, to the letter.
        {{}, RunMode::Window},
        {{"-AUTO"}, RunMode::Automatic},
        {{"/auto"}, RunMode::Automatic},
        {{"-aUtO"}, RunMode::Automatic},
        {{"AUTO"}, RunMode::ExitAtOnce},
        {{"-AUTOX"}, RunMode::ExitAtOnce},
        {{"-AUTO=1"}, RunMode::ExitAtOnce},
        {{"-"}, RunMode::ExitAtOnce},
        {{"/"}, RunMode::ExitAtOnce},
        {{""}, RunMode::ExitAtOnce},
        {{"x"}, RunMode::ExitAtOnce},
        {{"\\SILENT"}, RunMode::ExitAtOnce},
        {{"-STATUSX"}, RunMode::ExitAtOnce},
        {{"-AUTO", "x"}, RunMode::Window},
        {{"a", "b", "c"}, RunMode::Window},
        {{"x", "-AUTO"}, RunMode::Window},
        // The new switches, any case, either sign, any order.
        {{"-SILENT"}, RunMode::Silent},
        {{"/silent"}, RunMode::Silent},
        {{"-STATUS"}, RunMode::Status},
        {{"/Status"}, RunMode::Status},
        {{"-STATUS=\\\\serwer\\raporty\\"}, RunMode::Status, "\\\\serwer\\raporty\\"},
        {{"/status=C:\\Raporty\\Stan.json"}, RunMode::Status, "C:\\Raporty\\Stan.json"},
        {{"-LOG=C:\\Log\\u.log"}, RunMode::Window, std::nullopt, "C:\\Log\\u.log"},
        {{"-SILENT", "-LOG=C:\\a.log"}, RunMode::Silent, std::nullopt, "C:\\a.log"},
        {{"/log=C:\\a.log", "/Silent"}, RunMode::Silent, std::nullopt, "C:\\a.log"},
        {{"-LOG=D:\\x", "-STATUS=E:\\"}, RunMode::Status, "E:\\", "D:\\x"},
        {{"-AUTO", "-LOG=C:\\a.log"}, RunMode::Automatic, std::nullopt, "C:\\a.log"},
        // A switch written with another dash is that switch: "--", "/", an
        // en or em dash a document's editor put in place of "-".
        {{"--SILENT"}, RunMode::Silent},
        {{"\u2013SILENT"}, RunMode::Silent},
        {{"\u2014silent"}, RunMode::Silent},
        {{"--AUTO"}, RunMode::Automatic},
        {{"\u2013AUTO"}, RunMode::Automatic},
        {{"--STATUS=C:\\reports\\"}, RunMode::Status, "C:\\reports\\"},
        {{"\u2014STATUS"}, RunMode::Status},
        {{"--SILENT", "\u2013LOG=C:\\a.log"}, RunMode::Silent, std::nullopt, "C:\\a.log"},
        // Other dashes and doubled ones are nobody's switch.
        {{"---SILENT"}, RunMode::ExitAtOnce},
        {{"\u2212SILENT"}, RunMode::ExitAtOnce},
        {{"--"}, RunMode::ExitAtOnce},
        {{"\u2013"}, RunMode::ExitAtOnce},
        {{"-", "SILENT"}, RunMode::Window},
        // Wrong forms and switches that exclude each other.
        {{"-STATUS="}, RunMode::InvalidArguments},
        {{"-LOG"}, RunMode::InvalidArguments},
        {{"-LOG="}, RunMode::InvalidArguments},
        {{"-SILENT=1"}, RunMode::InvalidArguments},
        {{"-SILENT", "-STATUS"}, RunMode::InvalidArguments},
        {{"-STATUS=C:\\r", "/silent"}, RunMode::InvalidArguments},
        {{"-SILENT", "-LOG"}, RunMode::InvalidArguments},
        {{"-SILENT", "-SILENT"}, RunMode::InvalidArguments},
        {{"-AUTO", "-SILENT"}, RunMode::InvalidArguments},
        {{"-AUTO", "-STATUS"}, RunMode::InvalidArguments},
        {{"-LOG=a", "-LOG=b"}, RunMode::InvalidArguments, std::nullopt, "a"},
        {{"-SILENT", "-STATUS", "-LOG=C:\\a.log"}, RunMode::InvalidArguments, std::nullopt, "C:\\a.log"},
        // Beside a switch of the unattended ways, nothing unknown ever opens the window.
        {{"-SILENT", "x"}, RunMode::InvalidArguments},
        {{"-SILENT", "/norestart"}, RunMode::InvalidArguments},
        {{"-SILENT", "-LOG", "C:\\x.log"}, RunMode::InvalidArguments},
        {{"-STATUS", "-LOG:x"}, RunMode::InvalidArguments},
        {{"-LOG", "x"}, RunMode::InvalidArguments},
        {{"x", "-LOG=C:\\a.log"}, RunMode::InvalidArguments, std::nullopt, "C:\\a.log"},
        {{"-AUTO", "-LOG=C:\\a.log", "/q"}, RunMode::InvalidArguments, std::nullopt, "C:\\a.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.statusPath, c.status);
        EXPECT_EQ(line.logPath, c.log);
        EXPECT_EQ(line.invalidReason.empty(), c.mode != RunMode::InvalidArguments);
    }
}

// Opening the server to 2.5 clients weakens it: asked for by its own switch,
// and only where nobody is there to answer the question.
TEST(CommandLineSwitches, LegacyClientsOnlyBesideSilent) {
    EXPECT_TRUE(ParseCommandLine({"-SILENT", "-LEGACYCLIENTS"}).openToLegacyClients);
    EXPECT_TRUE(ParseCommandLine({"/legacyclients", "--silent", "-LOG=C:\\a.log"}).openToLegacyClients);
    EXPECT_FALSE(ParseCommandLine({"-SILENT"}).openToLegacyClients);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-LEGACYCLIENTS"}, {"-AUTO", "-LEGACYCLIENTS"}, {"-STATUS", "-LEGACYCLIENTS"},
          {"-SILENT", "-LEGACYCLIENTS=1"}, {"-SILENT", "-LEGACYCLIENTS", "-LEGACYCLIENTS"}}) {
        SCOPED_TRACE(Describe(args));
        const CommandLine line = ParseCommandLine(args);
        EXPECT_EQ(line.mode, RunMode::InvalidArguments);
        EXPECT_NE(line.invalidReason.find("-LEGACYCLIENTS"), std::string::npos) << line.invalidReason;
    }
}

TEST(CommandLineSwitches, TheUnknownArgumentIsKeptForTheLogAndNamedInTheRefusal) {
    EXPECT_EQ(ParseCommandLine({"/norestart"}).unknownArgument, "/norestart");
    const CommandLine refused = ParseCommandLine({"-SILENT", "/norestart"});
    EXPECT_NE(refused.invalidReason.find("\"/norestart\""), std::string::npos) << refused.invalidReason;
}

// Only the window and -AUTO's questions wait for somebody at the machine.
TEST(CommandLineSwitches, EveryWayButTheWindowAndAutoIsUnattended) {
    const std::pair<RunMode, bool> cases[] = {
        {RunMode::Window, false},    {RunMode::Automatic, false}, {RunMode::Silent, true},
        {RunMode::Status, true},     {RunMode::Summary, true},    {RunMode::ExitAtOnce, true},
        {RunMode::InvalidArguments, true},
    };
    for (const auto& [mode, unattended] : cases) EXPECT_EQ(Unattended(mode), unattended) << static_cast<int>(mode);
}

// Wherever the old rule speaks, the new table agrees with it.
TEST(CommandLineSwitches, AgreesWithTheOldRuleOnEveryOldShape) {
    const std::vector<std::vector<std::string>> shapes = {
        {}, {"-AUTO"}, {"/Auto"}, {"AUTO"}, {"-AUTOX"}, {"-"}, {"x"}, {""}, {"-AUTÓ"}, {"-AUTO", "x"}, {"a", "b"}};
    for (const auto& args : shapes) {
        SCOPED_TRACE(Describe(args));
        const RunMode mode = ParseCommandLine(args).mode;
        switch (StartModeFor(args)) {
        case StartMode::Interactive: EXPECT_EQ(mode, RunMode::Window); break;
        case StartMode::Automatic: EXPECT_EQ(mode, RunMode::Automatic); break;
        case StartMode::ExitAtOnce: EXPECT_EQ(mode, RunMode::ExitAtOnce); break;
        }
    }
}
}  // namespace
