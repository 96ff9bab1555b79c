#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "report/status_report_json.h"

// The reports already on the shares were written by the program's earlier
// writer; these files hold what it wrote for a report with every field set
// (texts with escapes, bytes that are not UTF-8, control characters) and for
// an empty one. Every byte of a new writer's output must match.

namespace {
StatusReport FullReport() {
    StatusReport r;
    r.computer = "KSIĘGOWA-2";
    r.time = "2026-12-16T10:30:05+01:00";
    r.timeUtc = "2026-12-16T09:30:05Z";
    r.version = "1.0.0.2";
    r.windowsVersion = "Windows 10 Pro 22H2 (10.0.19045)";
    r.run.mode = "status";
    r.run.exitCode = -2;
    r.verdict = "Problem z konfiguracją";
    r.findings = {"Usługa \"Firebird\" nie działa\r\n\tC:\\Program Files\\x", "\x01\x1f\x7f \x08\x0c / \xe2\x80\xae",
                  "złe: \xff \xc3 \xe0\x80 \xed\xa0\x80 \xf0\x9f\x98 koniec \xf0\x9f\x98\x80", "urwane \xe2\x82"};
    r.findingCodes = {"ServerStopped", ""};
    r.messages = {"Komunikat"};
    r.error = "część diagnozy nie powiodła się";
    r.firebird = {true, true, "service", "C:\\Program Files\\Firebird\\Firebird_3_0", "3.0.10.33601"};
    r.interbase = {true, false, "", "C:\\IB", "6.0.2.0"};
    r.clientLibrary.path = "C:\\Windows\\SysWOW64\\gds32.dll";
    r.clientLibrary.version = "2.5.9.27139";
    r.clientLibrary.matchesServer = false;
    r.clientLibrary.error = "";
    r.firewall.state = "on";
    r.firewall.port3050Open = true;
    r.firewall.error = "Not implemented";
    r.port3050.listeners = std::vector<TcpListener>{{4312, "fbserver.exe", {"FirebirdServerDefaultInstance", "Inna"}},
                                                    {4294967295u, "", {}}};
    r.port3050.error = "";
    r.port3050.serverAsked = true;
    ServerAnswer a;
    a.kind = ServerAnswer::Kind::RefusesLegacyClients;
    a.acceptedVersion = 10;
    a.requiresWireCrypt = true;
    a.reason = "Incompatible wire encryption levels requested on client and server";
    a.currentVersion = 16;
    a.legacyLogin = false;
    r.port3050.server = a;
    r.firebirdConf.path = "C:\\Program Files\\Firebird\\Firebird_3_0\\firebird.conf";
    r.firebirdConf.version = "3.0.10.33601";
    fbconf::Settings s;
    s.wireCrypt = {"Required", true};
    s.authServer = {"Srp", false};
    s.userManager = {"Srp", false};
    s.dataTypeCompatibility = fbconf::Setting{"3.0", true};
    r.firebirdConf.settings = s;
    r.firebirdConf.letsFirebird25ClientsIn = false;
    r.udf.folder = "C:\\Program Files\\Firebird\\Firebird_3_0\\UDF";
    r.udf.missing = {"ib_udf.dll", "fbudf.dll"};
    r.ipv4 = {"192.168.1.20", "10.0.0.5"};
    return r;
}

std::string Golden(const std::string& name, const std::string& written) {
    const std::string path = std::string(USTAWNIK_SUMMARY_TEST_DATA_DIR) + "/" + name;
    if (std::getenv("USTAWNIK_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST(ReportJson, AReportIsWrittenByteForByteAsBefore) {
    const std::string full = ToJson(FullReport());
    EXPECT_EQ(full, Golden("full_report.json", full));
    StatusReport empty;
    const std::string none = ToJson(empty);
    EXPECT_EQ(none, Golden("empty_report.json", none));
    StatusReport unasked = FullReport();
    unasked.port3050.serverAsked = false;
    unasked.port3050.server.reset();
    unasked.port3050.listeners.reset();
    unasked.firebirdConf.settings.reset();
    unasked.firebirdConf.letsFirebird25ClientsIn.reset();
    const std::string partial = ToJson(unasked);
    EXPECT_EQ(partial, Golden("partial_report.json", partial));
}
