#include "diagnosis/diagnosis_report.h"

#include "diagnosis/legacy_clients_finding.h"

#include <exception>

#include "diagnosis/diagnosis_reader.h"
#include "firewall/u_WindowsFirewall.h"
#include "common/paths.h"

namespace {
ServerReport Server(const ServerFacts& facts) {
    ServerReport out;
    out.folder = facts.folder;
    out.installed = facts.installed;
    out.version = facts.version;
    out.running = facts.run != ServerRun::NotRunning;
    out.runningAs = facts.run == ServerRun::Service       ? "service"
                    : facts.run == ServerRun::Application ? "application"
                                                          : "";
    return out;
}

void Note(StatusReport& report, const std::string& error) {
    if (!error.empty() && !report.error) report.error = error;
}
}  // namespace

void DescribeDiagnosis(const Diagnosis& d, StatusReport& report) {
    const DiagnosisFacts& f = d.facts;
    report.verdict = VerdictText(d.verdict);
    report.findings = d.FindingTexts();
    report.findingCodes = d.FindingCodeNames();
    report.firebird = Server(f.firebird);
    report.interbase = Server(f.interbase);
    Note(report, f.firebird.error);
    Note(report, f.interbase.error);
    report.clientLibrary.error = f.clientLibraryError;
    report.clientLibrary.version = f.clientLibraryVersion;
    report.clientLibrary.path = f.clientLibraryPath;
    report.clientLibrary.matchesServer = d.ClientMatchesServer();
    if (!f.firewall.supported) {
        report.firewall.state = "unavailable";
    } else if (f.firewall.enabled && f.firewall.port3050Open) {
        report.firewall.state = *f.firewall.enabled ? "on" : "off";
        report.firewall.port3050Open = f.firewall.port3050Open;
    } else {
        report.firewall.error = f.firewall.error;
    }
    report.port3050.listeners = f.port3050.sockets;
    report.port3050.error = f.port3050.error;
    report.port3050.server = f.port3050.answer;
    report.port3050.serverAsked =
        f.firebird.run != ServerRun::NotRunning && f.port3050.sockets && !f.port3050.sockets->empty();
    report.firebirdConf.path = f.firebirdConf.path;
    report.firebirdConf.version = f.firebirdConf.version;
    report.firebirdConf.error = f.firebirdConf.error;
    report.firebirdConf.settings = f.firebirdConf.settings;
    if (f.port3050.answer && f.port3050.answer->LetsLegacyClientsIn())
        report.firebirdConf.letsFirebird25ClientsIn = f.port3050.answer->LetsLegacyClientsIn();
    else if (f.firebirdConf.settings)
        report.firebirdConf.letsFirebird25ClientsIn = !LegacyClientsLockedOut(f);
    if (f.folderExists) {
        report.udf.folder = WithTrailingBackslash(f.folder) + "udf";
        report.udf.missing = f.udfMissing;
    }
    if (d.pathMessage) report.messages.push_back(d.pathMessage->text);
}

Diagnosis DiagnoseWithoutChanges(PlatformView view, ScanNetwork* network) {
    ServerReader servers(view);
    PortListenerWatch listeners(view.listeners, static_cast<std::uint16_t>(FirebirdPort));
    std::optional<ServerAnswerWatch> answers;
    if (network) answers.emplace(*network);
    DiagnosisReader reader(view, servers, listeners, answers ? &*answers : nullptr);
    const ServerReader::OnePass pass(servers);
    return Decide(reader.Read(servers.GetServerDirectory(skFirebird), 1));
}

std::string StatusReportTarget(const std::string& folder, const std::string& computer) {
    if (!folder.empty() && folder.back() == '\\') return folder + computer + ".json";
    return folder + "\\" + computer + ".json";
}
