#pragma once
#include <string_view>

// The names of the status report's fields, for the program that writes the
// report and the fleet's summary that reads it back: one spelling each, so
// the two cannot drift apart. Renaming one breaks every reader of the
// reports already written; a new field takes a new name.
namespace report_field {
// The document's own.
inline constexpr std::string_view Schema = "schema", Computer = "computer", Time = "time", TimeUtc = "timeUtc",
                                  Version = "version", WindowsVersion = "windowsVersion", Run = "run",
                                  Verdict = "verdict", Findings = "findings", FindingCodes = "findingCodes",
                                  Messages = "messages", Error = "error", Firebird = "firebird",
                                  InterBase = "interbase", ClientLibrary = "clientLibrary", Firewall = "firewall",
                                  Port3050 = "port3050", FirebirdConf = "firebirdConf", Udf = "udf", Ipv4 = "ipv4";
// Of "run".
inline constexpr std::string_view RunMode = "mode", RunExitCode = "exitCode";
// Of "firebird" and "interbase".
inline constexpr std::string_view Installed = "installed", Running = "running", RunningAs = "runningAs",
                                  Folder = "folder";  // and Version
// Of a finding written as an object (a reader of other writers' reports
// takes it too).
inline constexpr std::string_view Code = "code", Text = "text";
// Of "clientLibrary" (and Version, Error).
inline constexpr std::string_view Path = "path", MatchesServer = "matchesServer";
// Of "firewall" (and Error).
inline constexpr std::string_view State = "state", Port3050Open = "port3050Open";
// Of "port3050" (and Error), and of each of its listeners.
inline constexpr std::string_view Listeners = "listeners", Server = "server";
inline constexpr std::string_view Pid = "pid", Executable = "executable", Services = "services";
// Of "port3050"'s "server": what answered in the server's protocol (and Text).
inline constexpr std::string_view Answer = "answer", AcceptedProtocol = "acceptedProtocol",
                                  RequiresWireCrypt = "requiresWireCrypt", Reason = "reason",
                                  Generation = "generation", CurrentProtocol = "currentProtocol",
                                  LegacyLogin = "legacyLogin", LetsFirebird25ClientsIn = "letsFirebird25ClientsIn";
// Of "firebirdConf" (and Path, Version, Error, LetsFirebird25ClientsIn), and
// of each setting in it.
inline constexpr std::string_view WireCrypt = "wireCrypt", AuthServer = "authServer", UserManager = "userManager",
                                  DataTypeCompatibility = "dataTypeCompatibility";
inline constexpr std::string_view Value = "value", Written = "written";
// Of "udf" (and Folder).
inline constexpr std::string_view Missing = "missing";
}  // namespace report_field
