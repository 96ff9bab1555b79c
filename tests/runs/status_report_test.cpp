#include <gtest/gtest.h>

#include "common/wire_handshake.h"

#include <algorithm>

#include "runs/program_run.h"
#include "diagnosis/diagnosis_report.h"
#include "report/status_report_json.h"
#include "app/uMain.h"
#include "report/report_time.h"
#include "tests/support/workstation.h"

using namespace workstation;

namespace {
using Lines = std::vector<std::string>;

bool Has(const std::string& json, const std::string& fragment) { return json.find(fragment) != std::string::npos; }

int RunStatus(SimulatedWindows& w, const std::vector<std::string>& arguments) {
    Platform p = w.platform();
    return RunCommandLine(arguments, p, [](TfrmMain&) -> int { throw std::logic_error("no window in -STATUS"); });
}

// The window's own first diagnosis on an identical workstation.
struct WindowVerdict {
    std::string verdict;
    Lines findings;
};
WindowVerdict ShownByTheWindow(void (*prepare)(SimulatedWindows&)) {
    SimulatedWindows w;
    EmbedPayloads(w);
    w.firewallEnabledFlag = -1;
    w.openPorts = {{6, 3050}};
    prepare(w);
    Platform p = w.platform();
    TfrmMain f(p);
    f.FormShow();
    return {f.lKom.Caption, f.mKomunikaty.Lines};
}

TEST(StatusSwitch, EveryUsualWorkstationGivesTheWindowsVerdictAndFindings) {
    struct Case {
        const char* name;
        void (*prepare)(SimulatedWindows&);
        int exitCode;
        const char* firebird;       // "installed" and "running" as the report writes them
        const char* clientMatches;  // "matchesServer"
    } cases[] = {
        {"Firebird runs, same client library",
         [](SimulatedWindows& w) { InstallFirebird(w); RunFirebird(w); ClientLibrary(w, ServerVersion); }, 0,
         "\"installed\": true,\n    \"running\": true,\n    \"runningAs\": \"service\"", "true"},
        {"Firebird runs, other client library",
         [](SimulatedWindows& w) { InstallFirebird(w); RunFirebird(w); ClientLibrary(w, "6.0.2.0"); }, 2,
         "\"installed\": true,\n    \"running\": true", "false"},
        {"Firebird installed, stopped",
         [](SimulatedWindows& w) { InstallFirebird(w); ClientLibrary(w, ServerVersion); }, 2,
         "\"installed\": true,\n    \"running\": false,\n    \"runningAs\": null", "true"},
        {"Both run, two processors",
         [](SimulatedWindows& w) {
             InstallFirebird(w); RunFirebird(w); RunInterBase(w); ClientLibrary(w, ServerVersion);
             w.processors = 2;
         },
         2, "\"installed\": true,\n    \"running\": true", "true"},
        {"Nothing installed, client library loads", [](SimulatedWindows& w) { ClientLibrary(w, "2.5.0.1"); }, 2,
         "\"installed\": false,\n    \"running\": false", "null"},
        {"Nothing installed, client library missing", [](SimulatedWindows&) {}, 2,
         "\"installed\": false,\n    \"running\": false", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowVerdict window = ShownByTheWindow(c.prepare);
        SimulatedWindows w;
        EmbedPayloads(w);
        w.firewallEnabledFlag = -1;
        w.openPorts = {{6, 3050}};
        w.localAddresses = {"192.168.1.17"};
        c.prepare(w);
        EXPECT_EQ(RunStatus(w, {"-STATUS"}), c.exitCode);
        const std::string& json = w.session.standardOutput;
        EXPECT_TRUE(Has(json, "\"verdict\": \"" + window.verdict + "\""));
        std::string findings = "\"findings\": [\n";
        for (std::size_t i = 0; i < window.findings.size(); ++i) {
            std::string line = window.findings[i];
            for (std::size_t at = 0; (at = line.find_first_of("\"\\", at)) != std::string::npos; at += 2)
                line.insert(at, "\\");
            findings += "    \"" + line + "\"" + (i + 1 < window.findings.size() ? ",\n" : "\n");
        }
        EXPECT_TRUE(Has(json, findings + "  ]")) << json;
        EXPECT_TRUE(Has(json, std::string("\"firebird\": {\n    ") + c.firebird)) << json;
        EXPECT_TRUE(Has(json, std::string("\"matchesServer\": ") + c.clientMatches)) << json;
        EXPECT_TRUE(Has(json, "\"computer\": \"STANOWISKO-07\""));
        EXPECT_TRUE(Has(json, "\"time\": \"2026-12-16T10:30:05+01:00\""));
        EXPECT_TRUE(Has(json, "\"firewall\": {\n    \"state\": \"on\",\n    \"port3050Open\": true"));
        EXPECT_TRUE(Has(json, "\"ipv4\": [\n    \"192.168.1.17\"\n  ]"));
        EXPECT_TRUE(w.shownBoxes.empty());
        EXPECT_EQ(w.waitingShowCount, 0);
    }
}

TEST(StatusSwitch, AMissingUdfLibraryIsReportedNotWritten) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    w.RemoveFile(FirebirdDir + "\\udf\\zbior.dll");
    w.RemoveFile(FirebirdDir + "\\udf\\ib_udf.dll");
    w.calls.clear();
    EXPECT_EQ(RunStatus(w, {"-STATUS"}), 2);
    EXPECT_FALSE(w.FileExists(FirebirdDir + "\\udf\\zbior.dll"));
    const std::string& json = w.session.standardOutput;
    EXPECT_TRUE(Has(json, "\"missing\": [\n      \"ib_udf.dll\",\n      \"zbior.dll\"\n    ]")) << json;
    EXPECT_TRUE(Has(json, "\"Brak bibioteki UDF o nazwie ib_udf.dll\""));
    for (const std::string& call : w.calls) {
        EXPECT_EQ(call.rfind("WriteFile", 0), std::string::npos) << call;
        EXPECT_EQ(call.rfind("Rename", 0), std::string::npos) << call;
    }
}

TEST(StatusSwitch, AFolderReceivesComputerNameJsonThroughATemporaryFileRenamedOverTheOld) {
    struct Case {
        std::string argument, folder, target;
    } cases[] = {
        {"-STATUS=\\\\serwer\\raporty\\", "\\\\serwer\\raporty", "\\\\serwer\\raporty\\STANOWISKO-07.json"},
        {"-STATUS=\\\\serwer\\raporty", "\\\\serwer\\raporty", "\\\\serwer\\raporty\\STANOWISKO-07.json"},
        {"-STATUS=C:\\Raporty\\stan.json", "C:\\Raporty", "C:\\Raporty\\stan.json"},
        {"-STATUS=C:\\Raporty\\STAN.JSON", "C:\\Raporty", "C:\\Raporty\\STAN.JSON"},
        {"-STATUS=C:\\Raporty\\stan.txt", "C:\\Raporty\\stan.txt", "C:\\Raporty\\stan.txt\\STANOWISKO-07.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        SimulatedWindows w;
        EmbedPayloads(w);
        InstallFirebird(w);
        RunFirebird(w);
        ClientLibrary(w, ServerVersion);
        w.AddDirectory(c.folder);
        w.AddFile(c.target);  // last run's report, replaced whole
        w.calls.clear();
        EXPECT_EQ(RunStatus(w, {c.argument}), 0);
        const auto bytes = w.FileContents(c.target);
        ASSERT_TRUE(bytes);
        const std::string json(bytes->begin(), bytes->end());
        EXPECT_TRUE(Has(json, "\"verdict\": \"OK\""));
        EXPECT_EQ(json.back(), '\n');
        // Named after the target, this computer and a random part.
        const std::string start = "CreateNewFile " + c.target + ".STANOWISKO-07-";
        const auto write = std::find_if(w.calls.begin(), w.calls.end(),
                                        [&](const std::string& call) { return call.rfind(start, 0) == 0; });
        ASSERT_NE(write, w.calls.end());
        const std::string temporary = write->substr(std::string("CreateNewFile ").size());
        EXPECT_EQ(temporary.size(), c.target.size() + std::string(".STANOWISKO-07-").size() + 16 + 4);
        EXPECT_FALSE(w.FileExists(temporary));
        const auto rename = std::find(w.calls.begin(), w.calls.end(), "RenameOver " + temporary + " " + c.target);
        EXPECT_NE(rename, w.calls.end());
        EXPECT_LT(write, rename);
        EXPECT_TRUE(w.session.standardOutput.empty());
    }
}

// Without the computer's name a report in a folder would be named by nobody
// and overwrite every other such computer's: nothing is written there, the
// run ends with 1 and says why. A named file and standard output need no name.
TEST(StatusSwitch, AnUnknownComputerNameWritesNoReportIntoAFolder) {
    struct Case {
        std::string argument;
        int exitCode;
        std::string written;  // empty: nothing
    } cases[] = {
        {"-STATUS=C:\\Raporty\\", 1, ""},
        {"-STATUS=C:\\Raporty", 1, ""},
        {"-STATUS=C:\\Raporty\\stan.json", 1, "C:\\Raporty\\stan.json"},
        {"-STATUS", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        SimulatedWindows w;
        EmbedPayloads(w);
        InstallFirebird(w);
        RunFirebird(w);
        ClientLibrary(w, ServerVersion);
        w.AddDirectory("C:\\Raporty");
        w.session.computerNameError = "Przepełnienie buforu.";
        w.calls.clear();
        EXPECT_EQ(RunStatus(w, {c.argument}), c.exitCode);
        const auto lines = w.session.LogLines("C:\\ProgramData\\Ustawnik\\Ustawnik.log");
        const auto logged = [&](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(logged("Nie można odczytać nazwy komputera: Przepełnienie buforu."));
        EXPECT_FALSE(w.FileExists("C:\\Raporty\\.json"));
        if (c.argument == "-STATUS") {
            EXPECT_TRUE(Has(w.session.standardOutput, "\"verdict\": \"OK\""));
        } else if (c.written.empty()) {
            EXPECT_TRUE(logged("Nie można zapisać raportu: nazwa komputera jest nieznana"));
            for (const std::string& call : w.calls) EXPECT_NE(call.rfind("CreateNewFile", 0), 0u) << call;
        } else {
            EXPECT_TRUE(w.FileExists(c.written));
        }
    }
}

TEST(StatusSwitch, AReportThatCannotBeWrittenLeavesNoHalfFileAndEndsWithOne) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    w.AddDirectory("C:\\Raporty");
    w.failingWritesStarting.insert("c:\\raporty\\stanowisko-07.json.stanowisko-07-");
    EXPECT_EQ(RunStatus(w, {"-STATUS=C:\\Raporty\\"}), 1);
    w.ListEntries("C:\\Raporty\\*", [](const FolderEntry& e) {
        ADD_FAILURE() << e.name;
        return true;
    });
    const Lines log = w.session.LogLines("C:\\ProgramData\\Ustawnik\\Ustawnik.log");
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 2].find("Nie można zapisać raportu"), std::string::npos);
}

SimulatedWindows& HealthyWorkstation(SimulatedWindows& w) {
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    return w;
}

bool LogHas(const SimulatedWindows& w, const std::string& fragment) {
    for (const std::string& line : w.session.LogLines("C:\\ProgramData\\Ustawnik\\Ustawnik.log"))
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// The share is not up yet at boot: the folder's name must not become one
// file that every workstation overwrites.
TEST(StatusSwitch, AFolderThatCannotBeReachedEndsWithOneAndWritesNothing) {
    for (const std::string path : {"\\\\serwer\\raporty", "\\\\serwer\\raporty\\", "C:\\Brak"}) {
        SCOPED_TRACE(path);
        SimulatedWindows w;
        HealthyWorkstation(w);
        w.calls.clear();
        EXPECT_EQ(RunStatus(w, {"-STATUS=" + path}), 1);
        for (const std::string& call : w.calls) {
            EXPECT_EQ(call.rfind("CreateNewFile", 0), std::string::npos) << call;
            EXPECT_EQ(call.rfind("WriteFile", 0), std::string::npos) << call;
            EXPECT_EQ(call.rfind("RenameOver", 0), std::string::npos) << call;
        }
        EXPECT_TRUE(LogHas(w, "Nie można zapisać raportu: folder \"" + path + "\" nie istnieje albo jest niedostępny"));
        EXPECT_TRUE(w.session.standardOutput.empty());
    }
}

// What a killed run of this computer left an hour ago goes, and what an
// older version named by process id alone; another computer's run, or one
// of this computer's still writing, is not this one's to clear.
TEST(StatusSwitch, OnlyThisComputersOldTemporariesAreRemoved) {
    SimulatedWindows w;
    HealthyWorkstation(w);
    w.AddDirectory("C:\\Raporty");
    const std::string report = "C:\\Raporty\\STANOWISKO-07.json";
    const struct {
        std::string file;
        std::int64_t age;
        bool removed;
    } cases[] = {
        {report + ".STANOWISKO-07-0000000000000001.tmp", 7200, true},
        {report + ".977.tmp", 7200, true},
        {report + ".STANOWISKO-07-0000000000000002.tmp", 60, false},
        {report + ".SERWER-2-00000000deadbeef.tmp", 7200, false},
        {"C:\\Raporty\\STANOWISKO-08.json.977.tmp", 7200, false},
    };
    const std::int64_t now = UtcSeconds(w.session.Now());
    for (const auto& c : cases) {
        w.AddFile(c.file);
        w.SetLastWrite(c.file, now - c.age);
    }
    EXPECT_EQ(RunStatus(w, {"-STATUS=C:\\Raporty"}), 0);
    for (const auto& c : cases) EXPECT_EQ(w.FileExists(c.file), !c.removed) << c.file;
    EXPECT_TRUE(w.FileExists(report));
}

// A reader holding the old report: the rename is tried again for 2 s.
TEST(StatusSwitch, ARenameThatMeetsAReaderIsRetriedForTwoSeconds) {
    for (const bool readerLets : {true, false}) {
        SCOPED_TRACE(readerLets ? "the reader closes the report" : "the reader holds it on");
        SimulatedWindows w;
        HealthyWorkstation(w);
        w.AddDirectory("C:\\Raporty");
        const std::string target = "C:\\Raporty\\STANOWISKO-07.json";
        w.AddFile(target);
        std::unique_ptr<HeldFile> reader = w.Hold(target);
        w.pausedMilliseconds = 0;
        w.whilePaused = [&] {
            if (readerLets && w.pausedMilliseconds >= 700) reader.reset();
        };
        EXPECT_EQ(RunStatus(w, {"-STATUS=C:\\Raporty\\"}), readerLets ? 0 : 1);
        w.ListEntries(target + ".*.tmp", [](const FolderEntry& e) {
            EXPECT_EQ(e.name.find(".tmp"), std::string::npos) << e.name;
            return true;
        });
        const auto bytes = w.FileContents(target);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(!bytes->empty(), readerLets);
        if (!readerLets) {
            EXPECT_GE(w.pausedMilliseconds, 2000u);
            EXPECT_LE(w.pausedMilliseconds, 2500u);
        }
        w.whilePaused = nullptr;
    }
}

TEST(StatusSwitch, AFailedDiagnosisEndsWithOneAndTheReportCarriesItsText) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    // A server folder that is not a string value: the registry read raises.
    w.SetRegistryDword(RootKey::LocalMachine, FirebirdKey, "DefaultInstance");
    EXPECT_EQ(RunStatus(w, {"-STATUS"}), 1);
    const std::string& json = w.session.standardOutput;
    EXPECT_TRUE(Has(json, "\"verdict\": null"));
    EXPECT_TRUE(Has(json, "\"error\": \"")) << json;
    EXPECT_FALSE(Has(json, "\"error\": null,\n  \"firebird\"")) << json;
}

TEST(StatusSwitch, TextsAreEscapedForJson) {
    StatusReport r;
    r.computer = "A\"B\\C";
    r.findings = {"tab\there\rnew", std::string("bell\x07")};
    const std::string json = ToJson(r);
    EXPECT_TRUE(Has(json, "\"computer\": \"A\\\"B\\\\C\""));
    EXPECT_TRUE(Has(json, "\"tab\\there\\rnew\""));
    EXPECT_TRUE(Has(json, "\"bell\\u0007\""));
}
}  // namespace

namespace {
// The report lists the sockets on 3050 that the diagnosis went by, or why
// they could not be read.
TEST(StatusSwitch, TheListenersOnThePortAreReportedAsTheDiagnosisReadThem) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    w.tcpListeners = std::vector<SimulatedWindows::SimulatedListener>{
        {3050, {1234, "fbserver.exe", {"FirebirdServerDefaultInstance"}}},
        {3050, {0, "", {}}},
        {3051, {77, "inny.exe", {}}},
    };
    EXPECT_EQ(RunStatus(w, {"-STATUS"}), 0);
    EXPECT_TRUE(Has(w.session.standardOutput,
                    "  \"port3050\": {\n    \"listeners\": [\n"
                    "      {\n        \"pid\": 1234,\n        \"executable\": \"fbserver.exe\",\n"
                    "        \"services\": [\n          \"FirebirdServerDefaultInstance\"\n        ]\n      },\n"
                    "      {\n        \"pid\": 0,\n        \"executable\": null,\n        \"services\": []\n      }\n"
                    "    ],\n    \"error\": null,\n    \"server\": {\n      \"answer\": \"noConnection\",\n"
                    "      \"text\": \"nie przyjmuje połączeń\",\n      \"acceptedProtocol\": null,\n"
                    "      \"requiresWireCrypt\": false,\n      \"reason\": null,\n      \"generation\": null,\n"
                    "      \"currentProtocol\": null,\n      \"legacyLogin\": null,\n"
                    "      \"letsFirebird25ClientsIn\": null\n    }\n  },\n  \"firebirdConf\": null,\n  \"udf\""))
        << w.session.standardOutput;

    SimulatedWindows unreadable;
    EmbedPayloads(unreadable);
    unreadable.tcpListenersError = "Odmowa dostępu.";
    RunStatus(unreadable, {"-STATUS"});
    EXPECT_TRUE(Has(unreadable.session.standardOutput,
                    "\"port3050\": {\n    \"listeners\": null,\n    \"error\": \"Odmowa dostępu.\",\n"
                    "    \"server\": null\n  }"))
        << unreadable.session.standardOutput;
}
}  // namespace

namespace {
// A running server that turns clients of 2.5 away, asked on 127.0.0.1:3050
// with the answers the real one gave with WireCrypt = Required: the finding
// names the setting, and the report carries the answer.
TEST(StatusSwitch, TheServerOnThePortIsAskedAndItsAnswerReported) {
    SimulatedWindows w;
    EmbedPayloads(w);
    InstallFirebird(w);
    RunFirebird(w);
    ClientLibrary(w, ServerVersion);
    w.tcpListeners = std::vector<SimulatedWindows::SimulatedListener>{
        {3050, {1234, "fbserver.exe", {"FirebirdServerDefaultInstance"}}}};
    auto& local = w.network.hosts["127.0.0.1"];
    local.acceptsTcp = true;
    local.answers[wire::LegacyConnectRequest()] = {TcpReply::End::Whole, {0, 0, 0, 4}};
    local.answers[wire::GenerationConnectRequest()] = {TcpReply::End::Whole, std::vector<std::uint8_t>(20, 0)};
    local.answers[wire::GenerationConnectRequest()].bytes[3] = 0x5c;
    EXPECT_EQ(RunStatus(w, {"-STATUS"}), 2);
    const std::string& out = w.session.standardOutput;
    EXPECT_TRUE(Has(out, "\"Aplikacje dla Firebird 2.5 nie połączą się z serwerem Firebird 3.0 lub nowszy: serwer "
                         "wymaga szyfrowania połączeń")) << out;
    EXPECT_TRUE(Has(out, "\"FirebirdRefusesOlderClients\"")) << out;
    EXPECT_TRUE(Has(out, "\"server\": {\n      \"answer\": \"refusesFirebird25Clients\",\n"
                         "      \"text\": \"Firebird 3.0 lub nowszy: odrzuca klientów 2.5 (wymaga szyfrowania)\",\n"
                         "      \"acceptedProtocol\": null,\n      \"requiresWireCrypt\": true,\n"
                         "      \"reason\": null,\n      \"generation\": \"Firebird 3.0 lub nowszy\",\n"
                         "      \"currentProtocol\": null,\n      \"legacyLogin\": null,\n"
                         "      \"letsFirebird25ClientsIn\": false\n    }")) << out;
}
}  // namespace
