#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/diagnosis.h"
#include "platform/platform_view.h"


// One workstation's state as -STATUS reports it.
struct ServerReport {
    bool installed = false;
    bool running = false;
    std::string runningAs;  // "service", "application"; empty when not running
    std::string folder;     // from the registry; empty when none
    std::string version;    // of the server's executable; empty when unknown
};

struct StatusReport {
    std::string computer;
    std::string time;     // local, with the zone's offset
    std::string timeUtc;  // the same moment in UTC, "Z"
    std::string version;
    std::string windowsVersion;
    // The run that wrote the report: its mode ("status") and the exit code it
    // ends with once the report is written; none when not known.
    struct {
        std::string mode;
        std::optional<int> exitCode;
    } run;
    std::optional<std::string> verdict;  // none when the diagnosis failed
    std::vector<std::string> findings;   // the lines of "Opis"
    // The stable code of each line of findings, in the same order; a line
    // whose code is not known has an empty one (or the list is shorter).
    std::vector<std::string> findingCodes;
    std::vector<std::string> messages;   // the boxes the diagnosis would have shown
    std::optional<std::string> error;    // why the diagnosis failed
    ServerReport firebird, interbase;
    struct {
        std::string path, version;
        std::optional<bool> matchesServer;
        std::string error;  // why it could not be loaded; empty when it loads
    } clientLibrary;
    struct {
        std::string state;  // "on", "off", "unavailable"; empty when it could not be asked
        std::optional<bool> port3050Open;
        std::string error;
    } firewall;
    struct {
        std::optional<std::vector<TcpListener>> listeners;  // none when not read
        std::string error;
        std::optional<ServerAnswer> server;  // what answered on 127.0.0.1:3050; none when not asked
        bool serverAsked = false;            // Firebird ran and something listened
    } port3050;
    // The local 3.0+ server's firebird.conf as read, and whether 2.5
    // clients get in (none when not known).
    struct {
        std::string path, version, error;
        std::optional<fbconf::Settings> settings;
        std::optional<bool> letsFirebird25ClientsIn;
    } firebirdConf;
    struct {
        std::string folder;
        std::vector<std::string> missing;
    } udf;
    std::vector<std::string> ipv4;
};

// The report's account of a diagnosis: its verdict, findings, the box it
// would show and the facts it went by.
void DescribeDiagnosis(const Diagnosis& diagnosis, StatusReport& report);

// One diagnosis pass as the window's first: the folder from the registry,
// Firebird chosen. It is given only a view of the platform through which
// nothing can be changed.
// `network`, when given, asks the server on the port in its protocol (it
// sends the protocol's first request, which changes nothing).
Diagnosis DiagnoseWithoutChanges(PlatformView view, ScanNetwork* network = nullptr);

// The report's file in the folder that -STATUS=PATH names (any PATH that does
// not end with ".json"): COMPUTERNAME.json.
std::string StatusReportTarget(const std::string& folder, const std::string& computer);
