#include <gtest/gtest.h>

#include "runs/program_run.h"
#include "report/status_report_json.h"
#include "app/uMain.h"
#include "report/report_reader.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
bool Has(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

// What the writer puts in, the summary's reader gets back.
TEST(ReportJson, TheSummaryReadsBackWhatTheReportWrites) {
    StatusReport r;
    r.computer = "STANOWISKO-07";
    r.time = "2026-12-16T10:30:05+01:00";
    r.timeUtc = "2026-12-16T09:30:05Z";
    r.version = "1.0.0.2";
    r.windowsVersion = "Windows 10 Pro 22H2 (10.0.19045)";
    r.run.mode = "status";
    r.run.exitCode = 2;
    r.verdict = "Problem z konfiguracją";
    r.findings = {"Brak bibioteki UDF o nazwie ib_udf.dll", "Zażółć \"gęślą\" jaźń\\"};
    r.findingCodes = {"UdfLibraryMissing"};  // the second line's code not known
    r.interbase = {true, false, "", "C:\\IB", "6.0.2.0"};
    r.clientLibrary.version = "2.5.1.26351";
    r.clientLibrary.matchesServer = false;
    r.port3050.listeners = std::vector<TcpListener>{{0, "", {}}};
    const std::string json = ToJson(r);
    EXPECT_EQ(json.rfind("{\n  \"schema\": 2,\n  \"computer\": \"STANOWISKO-07\",\n", 0), 0u) << json;
    EXPECT_TRUE(Has(json, "\"findingCodes\": [\n    \"UdfLibraryMissing\",\n    null\n  ],\n  \"messages\": []"));
    EXPECT_TRUE(Has(json, "\"run\": {\n    \"mode\": \"status\",\n    \"exitCode\": 2\n  }"));

    const ReportReading reading = ReadFleetReport("STANOWISKO-07.json", json);
    ASSERT_TRUE(reading.report);
    EXPECT_EQ(reading.problem, "");
    const FleetReport& back = *reading.report;
    EXPECT_EQ(back.schema, 2);
    EXPECT_EQ(back.computer, r.computer);
    EXPECT_EQ(back.utc, 1797413405);
    EXPECT_EQ(back.windowsVersion, r.windowsVersion);
    EXPECT_EQ(back.exitCode, 2);
    EXPECT_EQ(back.verdict, r.verdict);
    ASSERT_EQ(back.findings.size(), 2u);
    EXPECT_EQ(back.findings[0].code, "UdfLibraryMissing");
    EXPECT_EQ(back.findings[1].code, "");
    EXPECT_EQ(back.findings[1].text, r.findings[1]);
    EXPECT_TRUE(back.interbase.installed);
    EXPECT_EQ(back.interbase.version, "6.0.2.0");
    EXPECT_EQ(back.clientLibrary.matchesServer, false);
    ASSERT_TRUE(back.port3050.listeners);
    EXPECT_EQ(back.port3050.listeners->size(), 1u);
}

// A byte that is not UTF-8 costs one character, not the report.
TEST(ReportJson, ATextThatIsNotUtf8IsWrittenWithAReplacementCharacter) {
    StatusReport r;
    r.computer = "PC";
    r.findings = {"zła \xff bajt"};
    const std::string json = ToJson(r);
    EXPECT_TRUE(Has(json, "\"zła \xEF\xBF\xBD bajt\"")) << json;
    EXPECT_TRUE(ReadFleetReport("PC.json", json).report);
}

TEST(ReportJson, StatusWritesTheRunsUtcTimeWindowsVersionAndExitCode) {
    const struct {
        const char* name;
        void (*prepare)(SimulatedWindows&);
        const char* windows;
        int exitCode;
    } cases[] = {
        {"the product name from the registry",
         [](SimulatedWindows& w) {
             InstallFirebird(w);
             RunFirebird(w);
             ClientLibrary(w, ServerVersion);
             w.osVersion = {2, 10, 0, 19045};
             w.SetRegistryString(RootKey::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                 "ProductName", "Windows 10 Pro");
             w.SetRegistryString(RootKey::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                 "DisplayVersion", "22H2");
         },
         "Windows 10 Pro 22H2 (10.0.19045)", 0},
        {"the numbers alone", [](SimulatedWindows& w) { InstallFirebird(w); }, "6.1.7601", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        EmbedPayloads(w);
        w.firewallEnabledFlag = -1;
        w.openPorts = {{6, 3050}};
        c.prepare(w);
        Platform p = w.platform();
        EXPECT_EQ(RunCommandLine({"-STATUS"}, p, [](TfrmMain&) -> int { throw std::logic_error("no window"); }),
                  c.exitCode);
        const std::string& json = w.session.standardOutput;
        EXPECT_TRUE(Has(json, "\"time\": \"2026-12-16T10:30:05+01:00\",\n  \"timeUtc\": \"2026-12-16T09:30:05Z\","));
        EXPECT_TRUE(Has(json, std::string("\"windowsVersion\": \"") + c.windows + "\"")) << json;
        EXPECT_TRUE(Has(json, "\"run\": {\n    \"mode\": \"status\",\n    \"exitCode\": " + std::to_string(c.exitCode)));
        const ReportReading reading = ReadFleetReport("x.json", json);
        ASSERT_TRUE(reading.report);
        // Every line of findings carries its code, which the page groups by.
        ASSERT_FALSE(reading.report->findings.empty());
        for (const ReportedFinding& f : reading.report->findings) EXPECT_FALSE(f.code.empty()) << f.text;
    }
}
}  // namespace
