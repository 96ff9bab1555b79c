#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/server_answer.h"
#include "platform/tcp_listeners.h"
#include "server/firebird_conf.h"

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
