// The main button's plan, from the diagnosis alone: which question, what a
// Yes starts, whether a diagnosis ends it; and the offer to the 2.5 clients.
#include "app/main_button_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "diagnosis/diagnosis_report.h"
#include "tests/support/workstation.h"

namespace {
constexpr ServerRun Off = ServerRun::NotRunning;
constexpr ServerRun Service = ServerRun::Service;
constexpr ServerRun Application = ServerRun::Application;
constexpr MainButtonChange Nothing = MainButtonChange::None;
constexpr MainButtonChange Switch = MainButtonChange::SwitchCreatingServices;
constexpr MainButtonChange Install = MainButtonChange::SwitchAndInstall;

Diagnosis Diagnosed(Verdict verdict, ServerRun interbase, ServerRun firebird, bool firebirdServer) {
    Diagnosis d;
    d.verdict = verdict;
    d.facts.interbase.run = interbase;
    d.facts.firebird.run = firebird;
    d.facts.firebird.installed = firebirdServer;
    d.facts.firebird.serviceServerFound = firebirdServer;
    return d;
}

MainButtonPlan Plan(std::optional<Question> question, MainButtonChange onYes, bool diagnoseAfter) {
    MainButtonPlan plan;
    plan.question = question;
    plan.onYes = onYes;
    plan.diagnoseAfter = diagnoseAfter;
    return plan;
}

TEST(MainButtonPlan, FollowsTheRunningServersAndTheInstalledOne) {
    struct Case {
        const char* name;
        ServerRun interbase, firebird;
        bool firebirdServer;
        MainButtonPlan plan;
    };
    const Case cases[] = {
        {"InterBase runs, Firebird there", Service, Off, true, Plan(Question::StopInterBase, Switch, true)},
        {"InterBase runs, no Firebird", Service, Off, false, Plan(Question::StopInterBaseAndInstall, Install, true)},
        {"InterBase as an application", Application, Off, true, Plan(Question::StopInterBase, Switch, true)},
        {"both run", Service, Application, true, Plan(Question::StopInterBase, Switch, true)},
        {"both run, no Firebird server file", Service, Service, false,
         Plan(Question::StopInterBaseAndInstall, Install, true)},
        {"nothing runs, Firebird there", Off, Off, true, Plan(Question::StartFirebird, Switch, false)},
        {"nothing runs, no Firebird", Off, Off, false, Plan(Question::InstallFirebird, Install, false)},
        {"Firebird runs", Off, Service, true, Plan(std::nullopt, Nothing, false)},
        {"Firebird runs as an application, its file gone", Off, Application, false, Plan(std::nullopt, Nothing, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Diagnosis d = Diagnosed(Verdict::ConfigurationProblem, c.interbase, c.firebird, c.firebirdServer);
        EXPECT_EQ(PlanMainButton(d), c.plan);
        // Before any diagnosis the facts read at the click decide alike.
        EXPECT_EQ(PlanMainButton(d.facts), c.plan);
    }
}

// A verdict of OK only says so, whatever runs; facts without a verdict
// never do.
TEST(MainButtonPlan, AVerdictOfOkOnlySaysSo) {
    MainButtonPlan configured;
    configured.alreadyConfigured = true;
    for (const ServerRun interbase : {Off, Service})
        for (const ServerRun firebird : {Off, Service}) {
            const Diagnosis d = Diagnosed(Verdict::Ok, interbase, firebird, false);
            EXPECT_EQ(PlanMainButton(d), configured);
            EXPECT_FALSE(PlanMainButton(d.facts).alreadyConfigured);
        }
}

// A classic server alone is installed, yet the services run
// bin\FBServer.EXE: a switch would have nothing to start.
TEST(MainButtonPlan, AClassicServerAloneIsInstalledAgain) {
    Diagnosis d = Diagnosed(Verdict::ConfigurationProblem, Off, Off, false);
    d.facts.firebird.installed = true;
    EXPECT_EQ(PlanMainButton(d), Plan(Question::InstallFirebird, Install, false));
}

// What the reader finds in the registry's Firebird folder, as the plan
// takes it: the server the services run, in either generation's place.
TEST(MainButtonPlan, TheServerTheServicesRunIsWhatCountsAsInstalled) {
    using workstation::FirebirdDir;
    using workstation::FirebirdKey;
    struct Case {
        const char* name;
        std::optional<std::string> registryFolder;
        std::vector<std::string> files;  // under the folder
        Question question;
    };
    const Case cases[] = {
        {"bin\\FBServer.EXE", FirebirdDir, {"bin\\FBServer.EXE"}, Question::StartFirebird},
        {"firebird.exe in the root", FirebirdDir, {"firebird.exe"}, Question::StartFirebird},
        {"the classic server beside it", FirebirdDir, {"bin\\fb_inet_server.exe", "bin\\FBServer.EXE"},
         Question::StartFirebird},
        {"the classic server alone", FirebirdDir, {"bin\\fb_inet_server.exe"}, Question::InstallFirebird},
        {"an empty folder", FirebirdDir, {}, Question::InstallFirebird},
        {"an empty registry value", "", {}, Question::InstallFirebird},
        {"no registry value", std::nullopt, {}, Question::InstallFirebird},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        w.AddDirectory(FirebirdDir);
        if (c.registryFolder) w.SetRegistryString(RootKey::LocalMachine, FirebirdKey, "DefaultInstance", *c.registryFolder);
        for (const std::string& file : c.files) w.AddFileInFolders(FirebirdDir + "\\" + file);
        Platform platform = w.platform();
        const Diagnosis d = DiagnoseWithoutChanges(platform);
        EXPECT_EQ(PlanMainButton(d.facts).question, c.question);
    }
}

TEST(LegacyClientsOffer, OnlyForARefusingServerWhoseFileWasRead) {
    const std::string conf = "C:\\Program Files\\Firebird\\Firebird_4_0\\firebird.conf";
    fbconf::Settings shipped;
    shipped.major = 4;
    shipped.wireCrypt = {"Required", false};
    shipped.authServer = {"Srp", false};
    shipped.userManager = {"Srp", false};
    fbconf::Settings open = shipped;
    open.wireCrypt = {"Enabled", true};
    open.authServer = {"Srp, Legacy_Auth", true};
    open.userManager = {"Srp, Legacy_UserManager", true};
    const std::string disconnect = " (programy połączone z serwerem zostaną rozłączone).";
    struct Case {
        const char* name;
        bool refuses;
        std::optional<fbconf::Settings> settings;
        std::string path;
        std::optional<std::string> action;  // none: nothing is offered
    };
    const Case cases[] = {
        {"the lines to set", true, shipped, conf,
         "w pliku " + conf + " ustawi WireCrypt = Enabled; AuthServer = Srp, Legacy_Auth; UserManager = Srp, "
                             "Legacy_UserManager (kopię pliku zapisze obok niego) i uruchomi serwer ponownie" +
             disconnect},
        {"the file already open: a restart", true, open, conf,
         "uruchomi ponownie serwer, który nie odczytał jeszcze ustawień z pliku " + conf + disconnect},
        {"no refusal found", false, shipped, conf, std::nullopt},
        {"the file not read", true, std::nullopt, conf, std::nullopt},
        {"no file named", true, shipped, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnosis d;
        if (c.refuses) d.findings.push_back({FindingCode::FirebirdRefusesOlderClients, "odmawia"});
        d.findings.push_back({FindingCode::UdfLibraryMissing, "brak"});
        d.facts.firebirdConf.settings = c.settings;
        d.facts.firebirdConf.path = c.path;
        d.facts.firebirdConf.version = "4.0.2.2816";
        const std::optional<LegacyClientsOffer> offer = PlanLegacyClientsOffer(d);
        if (!c.action) {
            EXPECT_EQ(offer, std::nullopt);
            continue;
        }
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->serverName, "Firebird 4.0");
        EXPECT_EQ(offer->action, *c.action);
    }
}
}  // namespace
