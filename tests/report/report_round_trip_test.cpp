#include <gtest/gtest.h>

#include "diagnosis/diagnosis.h"
#include "diagnosis/diagnosis_report.h"
#include "report/report_reader.h"
#include "report/status_report_json.h"
#include "tests/support/healthy_facts.h"

// What a workstation's diagnosis concludes is what the fleet's page reads
// from its report: the writer and the reader share the field names, and this
// holds them to the same meaning, from the facts through the file's bytes.

namespace {
DiagnosisFacts HealthyFirebird() {
    DiagnosisFacts f = HealthyFacts();
    f.clientLibraryPath = "C:\\Windows\\SysWOW64\\gds32.dll";
    return f;
}

DiagnosisFacts BothServersAndAnOldLibrary() {
    DiagnosisFacts f = HealthyFirebird();
    f.firebird.run = ServerRun::Application;
    f.interbase = {"C:\\IB", true, "6.0.2.0", ServerRun::Service, "", ""};
    f.clientLibraryVersion = "6.0.2.0";
    f.firebirdClient = VersionPair{"2.5.9.27139", "6.0.2.0"};
    f.port3050.sockets.reset();
    f.port3050.error = "Odmowa dostępu.";
    f.firewall = {true, false, std::nullopt, "Dostęp zabroniony \"3050\""};
    return f;
}

DiagnosisFacts NothingInstalled() {
    DiagnosisFacts f;
    f.selectedServer = 1;
    f.clientLibraryError = "Nie można załadować biblioteki gds32.dll: \"nie znaleziono\"";
    f.port3050.sockets = std::vector<TcpListener>{};
    f.firewall.supported = false;
    return f;
}

TEST(ReportRoundTrip, TheFleetReadsWhatTheDiagnosisConcluded) {
    for (const auto& [name, facts] : {std::pair{"healthy", HealthyFirebird()},
                                      std::pair{"both servers", BothServersAndAnOldLibrary()},
                                      std::pair{"nothing installed", NothingInstalled()}}) {
        SCOPED_TRACE(name);
        const Diagnosis d = Decide(facts);
        StatusReport written;
        written.computer = "KSIĘGOWA-2";
        written.timeUtc = "2026-12-16T09:30:05Z";
        written.run = {"status", d.verdict == Verdict::Ok ? 0 : 2};
        DescribeDiagnosis(d, written);

        const ReportReading reading = ReadFleetReport("KSIĘGOWA-2.json", ToJson(written));
        ASSERT_TRUE(reading.report) << reading.problem;
        const FleetReport& read = *reading.report;
        EXPECT_EQ(reading.problem, "");
        EXPECT_EQ(read.computer, "KSIĘGOWA-2");
        EXPECT_TRUE(read.computerMatchesFile);
        EXPECT_EQ(read.utc, 1797413405);
        EXPECT_EQ(read.exitCode, written.run.exitCode);
        EXPECT_EQ(read.verdict, VerdictText(d.verdict));
        ASSERT_EQ(read.findings.size(), d.findings.size());
        for (std::size_t i = 0; i < d.findings.size(); ++i) {
            EXPECT_EQ(read.findings[i].code, FindingCodeName(d.findings[i].code));
            EXPECT_EQ(read.findings[i].text, d.findings[i].text);
        }
        for (const auto& [server, facts] : {std::pair{&read.firebird, &d.facts.firebird},
                                            std::pair{&read.interbase, &d.facts.interbase}}) {
            EXPECT_EQ(server->installed, facts->installed);
            EXPECT_EQ(server->running, facts->run != ServerRun::NotRunning);
            EXPECT_EQ(server->runningAs, facts->run == ServerRun::Service       ? "service"
                                         : facts->run == ServerRun::Application ? "application"
                                                                                : "");
            EXPECT_EQ(server->version, facts->version);
        }
        EXPECT_EQ(read.clientLibrary.version, facts.clientLibraryVersion);
        EXPECT_EQ(read.clientLibrary.matchesServer, d.ClientMatchesServer());
        EXPECT_EQ(read.clientLibrary.error, facts.clientLibraryError);
        EXPECT_EQ(read.firewall.state, written.firewall.state);
        EXPECT_EQ(read.firewall.port3050Open, written.firewall.port3050Open);
        EXPECT_EQ(read.firewall.error, written.firewall.error);
        ASSERT_EQ(read.port3050.listeners.has_value(), facts.port3050.sockets.has_value());
        if (facts.port3050.sockets) {
            ASSERT_EQ(read.port3050.listeners->size(), facts.port3050.sockets->size());
            for (std::size_t i = 0; i < facts.port3050.sockets->size(); ++i) {
                EXPECT_EQ((*read.port3050.listeners)[i].pid, (*facts.port3050.sockets)[i].processId);
                EXPECT_EQ((*read.port3050.listeners)[i].executable, (*facts.port3050.sockets)[i].executable);
                EXPECT_EQ((*read.port3050.listeners)[i].services, (*facts.port3050.sockets)[i].services);
            }
        }
        EXPECT_EQ(read.port3050.error, facts.port3050.error);
    }
}
}  // namespace
