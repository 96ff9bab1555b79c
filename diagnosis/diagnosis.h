#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/server_answer.h"
#include "diagnosis/finding_table.h"
#include "platform/tcp_listeners.h"
#include "server/firebird_conf.h"
#include "server/firebird_layout.h"
#include "server/folder_writers.h"

// The diagnosis as one value: what one pass read of the workstation
// (DiagnosisFacts), and what follows from it (Diagnosis). Deciding is pure, so
// the window, the status report, the action log and the exit codes all read
// the same answer instead of working it out again.

// How a server was seen running.
enum class ServerRun { NotRunning, Service, Application };

// One server as its registry entry and its processes describe it.
struct ServerFacts {
    std::string folder;   // from the registry; empty when none
    bool installed = false;
    std::string version;  // of the installed executable; empty when unknown
    ServerRun run = ServerRun::NotRunning;
    std::string error;    // why the entry could not be read; empty when it could
    std::string layout;   // Firebird's: "2.x" or "3.0+" where a server was found
    // The server its services run is there: for Firebird bin\FBServer.EXE or
    // firebird.exe in the root, not a classic server alone.
    bool serviceServerFound = false;
};

// A server's version beside the client library's, for the mismatch finding;
// none when either could not be read.
struct VersionPair {
    std::string server, library;
};

struct FirewallFacts {
    bool supported = false;  // the system has the firewall's objects to ask
    std::optional<bool> enabled;
    std::optional<bool> port3050Open;
    std::string error;       // why it could not be asked
};

struct PortListenerFacts {
    std::optional<std::vector<TcpListener>> sockets;  // none when not read
    std::string error;
    // What answered on 127.0.0.1:3050 in the server's protocol, asked only
    // while Firebird runs and something listens; none when not asked or no
    // answer came within the bound.
    std::optional<ServerAnswer> answer;
};

// The local server's firebird.conf, for a server of 3.0 or later.
struct FirebirdConfFacts {
    std::string path;
    std::string version;  // the server's executable's; empty when unknown
    std::optional<fbconf::Settings> settings;  // none when not a 3.0+ server's or unreadable
    std::string error;    // why it could not be read
};

struct DiagnosisFacts {
    // What the window gives: the server folder and the chosen server.
    std::string folder;
    int selectedServer = -1;  // 0 InterBase, 1 Firebird (the combo box's index)

    bool folderExists = false;
    std::optional<FirebirdLayout> firebirdLayout;  // of the folder
    bool classicServer = false;         // Firebird's classic server lies under the folder
    bool serverExecutableFound = false; // the folder's server as its layout names it (bin\FBServer.EXE, firebird.exe)
    std::string selectedVersion;        // of the chosen server's executable under the folder

    std::string clientLibraryError;     // why gds32.dll does not load; empty when it loads
    std::string clientLibraryVersion;   // of the loaded library
    std::string clientLibraryPath;      // in the system folder; empty when not there
    std::optional<std::string> clientLibraryElsewhere;

    ServerFacts firebird, interbase;
    bool multiProcessor = false;
    std::optional<VersionPair> interbaseClient, firebirdClient;  // read when the server runs and the folder exists
    std::string firebirdRegistryFolder;
    bool firebirdRegistryFolderExists = false;

    PortListenerFacts port3050;
    FirebirdConfFacts firebirdConf;

    // Where the folder's server keeps its UDF libraries (with its backslash),
    // and of those it should hold, the ones missing.
    std::string udfFolder;
    std::vector<std::string> udfMissing;
    // Why the folder's server loads no library from udfFolder, naming the
    // firebird.conf setting; empty when it loads them.
    std::string udfRefusedBy;
    FirewallFacts firewall;
    // Who besides the administrators may change the folder's server files.
    std::optional<UntrustedWriter> folderWriter;
};

struct Finding {
    FindingCode code;
    std::string text;
    bool operator==(const Finding&) const = default;
};

enum class Verdict { Ok, ConfigurationProblem };
const char* VerdictText(Verdict verdict);

// OK when no finding is a problem or advice: facts alone leave it OK.
Verdict VerdictOf(const std::vector<Finding>& findings);

// A box the pass shows after the window shows its state.
struct PathMessage {
    std::string text;
};

// The resources the window writes into the server folder's udf\ when missing.
struct UdfPayload {
    std::string resource;
    std::string file;
};

struct Diagnosis {
    DiagnosisFacts facts;
    std::vector<Finding> findings;
    Verdict verdict = Verdict::ConfigurationProblem;
    // The findings before those about the UDF libraries: what the window
    // shows while it writes them, before the verdict is known to hold.
    std::size_t findingsBeforeUdf = 0;
    std::vector<UdfPayload> udfToWrite;
    std::optional<PathMessage> pathMessage;

    bool clientLibraryLoads() const { return facts.clientLibraryError.empty(); }
    std::vector<std::string> FindingTexts() const;
    std::vector<std::string> FindingCodeNames() const;
    // Whether the client library matches the installed Firebird server; none
    // when either version is unknown.
    std::optional<bool> ClientMatchesServer() const;
};

// The mismatch finding's text, or empty when the versions agree or the
// server's version is unknown.
std::string ClientMismatchText(const VersionPair& versions);

// Everything the diagnosis concludes, from the facts alone.
Diagnosis Decide(DiagnosisFacts facts);
