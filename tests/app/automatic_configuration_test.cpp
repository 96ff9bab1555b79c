#include <gtest/gtest.h>

#include <algorithm>

#include "app/uMain.h"
#include "tests/support/switch_workstation.h"

using namespace workstation;

namespace {
using Texts = std::vector<std::string>;
const std::string StopInterBase =
    "Na komputerze wykryto działający serwer Interbase.\rProgram dokona próby zatrzymania.\rCzy kontynuować?";
const std::string StopAndInstall =
    "Na komputerze wykryto działający serwer Interbase i brak zainstalowanego serwera Firebird.\rProgram dokona "
    "próby zatrzymania serwera Interbase i instalacji Firebird.\rCzy kontynuować?";
const std::string StartFirebird = "Należy uruchomić serwer Firebird.\rProgram dokona próby uruchomienia.\rCzy kontynuować?";
const std::string InstallFirebirdQuestion = "Program zainstaluje serwer Firebird.\rCzy kontynuować?";
const std::string IbWarning = "Upewnij się, że żaden program nie korzysta z serwera Interbase.";
const std::string Changed = "Aktywny serwer został zmieniony";
// The installer's own questions, both answered No here.
const std::string CdQuestion = "Serwer Firebird może być uruchomiony z płyty CD lub z internetu.";
const std::string DownloadQuestion = "Czy chcesz pobrać serwer Firebird z internetu?";

struct Row {
    const char* name;
    bool interBaseRuns, firebirdRuns, firebirdInstalled;
    std::vector<int> answers;
    Texts boxes;  // beginnings of the texts shown, in order
    bool switched, firebirdServicesMade, refreshedAfter;
};

// Decision rows with every answer scripted.
const Row Rows[] = {
    {"IB runs, FB installed, Yes", true, false, true, {mb::IdYes, mb::IdYes}, {StopInterBase, IbWarning, Changed}, true, true, true},
    {"IB runs, FB installed, No", true, false, true, {mb::IdNo}, {StopInterBase}, false, false, true},
    {"IB runs, FB installed, No at the warning", true, false, true, {mb::IdYes, mb::IdNo}, {StopInterBase, IbWarning}, false, false, true},
    {"IB and FB run, No at the second warning", true, true, true, {mb::IdYes, mb::IdYes, mb::IdNo},
     {StopInterBase, IbWarning, "Upewnij się, że żaden program nie korzysta z serwera Firebird."}, false, false, true},
    {"IB runs, no FB, Yes", true, false, false, {mb::IdYes, mb::IdYes}, {StopAndInstall, IbWarning, CdQuestion, DownloadQuestion}, true, false, true},
    {"IB runs, no FB, Yes then No at the warning", true, false, false, {mb::IdYes, mb::IdNo}, {StopAndInstall, IbWarning, CdQuestion, DownloadQuestion}, false, false, true},
    {"nothing runs, FB installed, Yes", false, false, true, {mb::IdYes}, {StartFirebird, Changed}, true, true, false},
    {"nothing runs, FB installed, No", false, false, true, {mb::IdNo}, {StartFirebird}, false, false, false},
    {"nothing runs, no FB, Yes", false, false, false, {mb::IdYes}, {InstallFirebirdQuestion, CdQuestion, DownloadQuestion}, true, false, false},
    {"nothing runs, no FB, No", false, false, false, {mb::IdNo}, {InstallFirebirdQuestion}, false, false, false},
    {"FB runs, IB does not", false, true, true, {}, {}, false, false, false},
};

class DecisionTable : public ::testing::TestWithParam<Row> {};

TEST_P(DecisionTable, AsksAndActs) {
    const Row& row = GetParam();
    SimulatedWindows w;
    Platform p = w.platform();
    EmbedPayloads(w);
    if (row.firebirdInstalled) InstallFirebird(w);
    GuardianStartsServer(w);
    if (row.interBaseRuns) RunInterBaseServices(w);
    if (row.firebirdRuns) AddService(w, FirebirdServer, "x", 3, ServiceState::Running);
    TfrmMain form(p);
    form.FormShow();
    form.lKom.Caption = "Problem z konfiguracją";
    form.cbSerwer.ItemIndex = 0;
    w.calls.clear();
    w.boxAnswers.assign(row.answers.begin(), row.answers.end());

    form.btnZatwierdzClick();

    Texts shown;
    for (const auto& b : w.shownBoxes) shown.push_back(b.text);
    ASSERT_EQ(shown.size(), row.boxes.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i].starts_with(row.boxes[i])) << shown[i];
    for (const auto& b : w.shownBoxes)
        if (b.caption == "Pytanie") {
            EXPECT_EQ(b.flags, mb::YesNo | mb::IconQuestion);
        }
    EXPECT_EQ(w.waitingShowCount, row.switched ? 1 : 0);
    EXPECT_EQ(w.serviceConfigs.count(FirebirdGuardian) > 0, row.firebirdServicesMade);
    if (!row.boxes.empty()) {
        EXPECT_EQ(form.cbSerwer.ItemIndex, 1);
    }
    // A diagnosis ends the InterBase branch whatever the answer; it starts
    // with a look for the classic server.
    const bool refreshed = std::any_of(w.calls.rbegin(), w.calls.rend(), [](const std::string& c) {
        return c.ends_with("b_inet_server.exe");
    });
    if (!row.switched) {
        EXPECT_EQ(refreshed, row.refreshedAfter);
    }
    EXPECT_FALSE(w.waitingShown);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecisionTable, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

TEST(AutomaticConfiguration, VerdictOkOnlyTellsSo) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    Platform p = w.platform();
    TfrmMain form(p);
    form.FormShow();
    ASSERT_EQ(form.lKom.Caption, "OK");
    w.shownBoxes.clear();
    form.cbSerwer.ItemIndex = 0;
    form.btnZatwierdzClick();
    ASSERT_EQ(w.shownBoxes.size(), 1u);
    EXPECT_EQ(w.shownBoxes[0].text, "Serwer jest prawidłowo skonfigurowany.");
    EXPECT_EQ(w.shownBoxes[0].caption, "Informacja");
    EXPECT_EQ(w.shownBoxes[0].flags, mb::IconInformation);
    EXPECT_EQ(form.cbSerwer.ItemIndex, 0);
}

// The button goes by the last diagnosis, never by what a label says.
TEST(AutomaticConfiguration, ACaptionSayingOkDoesNotStandForTheVerdict) {
    SimulatedWindows w;
    Platform p = w.platform();
    RunInterBaseServices(w);
    TfrmMain form(p);
    form.lKom.Caption = "OK";
    form.btnZatwierdzClick();
    ASSERT_FALSE(w.shownBoxes.empty());
    EXPECT_NE(w.shownBoxes[0].text, "Serwer jest prawidłowo skonfigurowany.");
}

TEST(AutomaticConfiguration, WholeSwitchEndsWithVerdictOk) {
    SimulatedWindows w;
    Platform p = w.platform();
    InterBaseRunsFirebirdInstalled(w);
    TfrmMain form(p);
    form.FormShow();
    ASSERT_EQ(form.lKom.Caption, "Problem z konfiguracją");
    w.boxAnswers = {mb::IdYes, mb::IdYes};
    form.btnZatwierdzClick();
    EXPECT_EQ(form.lKom.Caption, "OK");
    EXPECT_EQ(form.lFB.Caption, "włączony");
    EXPECT_EQ(form.lIB.Caption, "wyłączony");
    EXPECT_EQ(w.shownBoxes.size(), 3u);
}
// A switch that failed half-way leaves no diagnosis after it: the next
// click goes by the workstation as it is now, not by the last diagnosis.
TEST(AutomaticConfiguration, AfterASwitchThatFailedHalfWayTheNextClickSeesTheWorkstationAsItIs) {
    SimulatedWindows w;
    Platform p = w.platform();
    InterBaseRunsFirebirdInstalled(w);
    TfrmMain form(p);
    form.FormShow();
    w.refusedStarts[FirebirdGuardian] = "Nie można uruchomić programu usługi.";
    w.boxAnswers = {mb::IdYes, mb::IdYes};
    EXPECT_THROW(form.btnZatwierdzClick(), std::exception);
    ASSERT_FALSE(w.shownBoxes.empty());
    EXPECT_EQ(w.shownBoxes[0].text, StopInterBase);

    w.refusedStarts.clear();
    w.shownBoxes.clear();
    w.boxAnswers = {mb::IdYes};
    form.btnZatwierdzClick();
    ASSERT_FALSE(w.shownBoxes.empty());
    EXPECT_EQ(w.shownBoxes[0].text, StartFirebird);
    EXPECT_EQ(w.services[FirebirdGuardian].state, ServiceState::Running);
}
}  // namespace
