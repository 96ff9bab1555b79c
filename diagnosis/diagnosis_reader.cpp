// What one diagnosis pass reads of the workstation; nothing here decides.
#include "diagnosis/diagnosis_reader.h"

#include <exception>

#include "diagnosis/firebird_conf_facts.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"
#include "firewall/u_WindowsFirewall.h"
#include "platform/errors.h"
#include "server/udf_access.h"

namespace {
// firebird.conf as shipped is about 50 KB; a longer one is read this far.
constexpr std::size_t MaxConfigBytes = 1 << 20;

const char* const UdfLibraries[] = {"ilva_udf.dll", "welna_udf.dll", "ib_udf.dll", "zbior.dll"};

ServerRun AsServerRun(ServerReader::RunningAs run) {
    switch (run) {
    case ServerReader::RunningAs::Service: return ServerRun::Service;
    case ServerReader::RunningAs::Application: return ServerRun::Application;
    case ServerReader::RunningAs::NotRunning: break;
    }
    return ServerRun::NotRunning;
}

// The server as it runs now: which servers, which processes hold the port,
// from which folder. Any change makes an answer from before worthless.
std::string ServerAnswerState(int serversNow, const DiagnosisFacts& f) {
    std::string state = std::to_string(serversNow) + "|" + f.firebirdRegistryFolder;
    for (const TcpListener& s : *f.port3050.sockets) state += "|" + std::to_string(s.processId) + "@" + s.address;
    return state;
}
}  // namespace

bool IsWinXPOrLater(SystemInfo& system) {
    const OsVersion v = system.Version();
    return v.platformId == 2 && (v.major > 5 || (v.major == 5 && v.minor >= 1));
}

// Chosen by what lies under the field's folder, whichever folder the
// version is then read from.
std::string DiagnosisReader::ServerExecutableName(const std::string& folder, const std::string& letter) {
    return view_.files.FileExists(WithTrailingBackslash(folder) + "bin\\" + letter + "b_inet_server.exe")
               ? "b_inet_server.exe"
               : "BServer.EXE";
}

std::optional<VersionPair> DiagnosisReader::ClientVersions(const std::string& folder, TServerKind kind,
                                                           const std::string& letter) {
    std::string program = letter + ServerExecutableName(folder, letter);
    try {
        VersionPair versions;
        versions.library = servers_.GetFileVersionString(ClientLibraryName, true);
        const bool blank = TrimChars(folder, ControlCharsAndBlank()).empty();
        const std::string directory = blank ? servers_.GetServerDirectory(kind) : folder;
        std::string executable = AddTrailingBackslash(directory) + "Bin\\" + program;
        if (kind == skFirebird && ServerLayout(blank ? directory : folder).rootFolder())
            executable = AddTrailingBackslash(directory) + RootFolderLayout().server;
        // The field names Firebird's folder while InterBase runs: InterBase's
        // server is where its own registry value says.
        if (kind == skInterBase && !view_.files.FileExists(executable))
            executable = AddTrailingBackslash(servers_.GetServerDirectory(skInterBase)) + "Bin\\" + program;
        versions.server = servers_.GetFileVersionString(executable, true);
        // InterBase 6.0.2 servers report this product version.
        if (kind == skInterBase && versions.server == "1.00.000") versions.server = "6.0.2.0";
        return versions;
    } catch (...) {
        // A version that cannot be read says nothing of the library.
        return std::nullopt;
    }
}

FirebirdLayout DiagnosisReader::ServerLayout(const std::string& folder) {
    // A bin\ server is looked for first: a folder holding both is described as the Parts describe it.
    return FirebirdLayoutOf(view_.files, folder);
}

// Where a 3.0+ server loads UDF libraries from, by its firebird.conf; a file
// that cannot be read counts as one left as installed.
std::string DiagnosisReader::UdfRefusal(const FirebirdLayout& layout, const std::string& udfFolder,
                                        const std::string& version) {
    if (!layout.rootFolder()) return "";
    std::string text;
    const std::string conf = layout.Path(layout.row->configFile);
    try {
        if (view_.files.FileExists(conf)) text = view_.files.ReadFileStart(conf, MaxConfigBytes).bytes;
    } catch (const PlatformError&) {
        text.clear();
    }
    const UdfAccess access = ReadUdfAccess(text, MajorVersion(version).value_or(3));
    if (UdfFolderAllowed(access, layout.root, udfFolder)) return "";
    if (access.fromDefault)
        return "UdfAccess nie jest ustawione w pliku firebird.conf, a ta wersja serwera przyjmuje wtedy " + access.value;
    return "ustawienie UdfAccess = " + access.value + " w pliku firebird.conf";
}

// Where the registry puts a server and what is installed there. Only the
// status report shows these, so an entry that cannot be read leaves its
// reason instead of ending the pass.
void DiagnosisReader::ReadInstalledServer(TServerKind kind, const DiagnosisFacts& pass, ServerFacts& out) {
    try {
        if (kind == skFirebird) {
            const FirebirdLayout layout =
                out.folder == pass.folder && pass.firebirdLayout ? *pass.firebirdLayout : ServerLayout(out.folder);
            out.installed = !out.folder.empty() && layout.serverFound;
            // The services run bin\FBServer.EXE (or firebird.exe), never the
            // classic server, which a kit may hold alone.
            out.serviceServerFound =
                out.installed &&
                (!layout.classic || view_.files.FileExists(layout.Path(BinFolderLayout().server)));
            if (out.installed) out.layout = layout.row->name;
            out.version = out.installed ? servers_.GetFileVersionString(layout.serverExecutable, true) : "";
            return;
        }
        out.folder = servers_.GetServerDirectory(kind);
        const std::string executable = WithTrailingBackslash(out.folder) + "bin\\IBServer.EXE";
        out.installed = !out.folder.empty() && view_.files.FileExists(executable);
        out.serviceServerFound = out.installed;
        out.version = out.installed ? servers_.GetFileVersionString(executable, true) : "";
    } catch (const std::exception& e) {
        out.error = e.what();
    }
}

DiagnosisFacts DiagnosisReader::Read(const std::string& folderText, int selectedServer) {
    FileReader& files = view_.files;
    ServerReader& info = servers_;
    DiagnosisFacts f;
    f.folder = folderText;
    f.selectedServer = selectedServer;
    const std::string folder = WithTrailingBackslash(f.folder);
    const FirebirdLayout layout = ServerLayout(f.folder);
    f.firebirdLayout = layout;
    f.classicServer = layout.classic;
    f.folderExists = files.DirectoryExists(f.folder);
    const std::string serverFile = f.classicServer ? "b_inet_server.exe" : "BServer.EXE";
    f.selectedVersion = info.GetFileVersionString(
        f.selectedServer == 0 ? folder + "bin\\I" + serverFile : layout.serverExecutable, true);

    f.clientLibraryError = info.CheckClientLibrary();
    f.firebird.run = AsServerRun(info.FirebirdRunningAs());
    f.clientLibraryVersion = info.GetFileVersionString(ClientLibraryName, true);
    const std::string inSystemFolder = view_.system.SystemDirectory() + "\\" + ClientLibraryName;
    if (files.FileExists(inSystemFolder)) f.clientLibraryPath = inSystemFolder;
    f.clientLibraryElsewhere = info.ClientLibraryOutsideSystemFolder();

    f.interbase.run = AsServerRun(info.InterBaseRunningAs());
    if (f.interbase.run != ServerRun::NotRunning) {
        f.multiProcessor = info.IsMultiProcessor();
        if (f.folderExists) f.interbaseClient = ClientVersions(f.folder, skInterBase, "I");
    }
    if (f.firebird.run != ServerRun::NotRunning && f.folderExists)
        f.firebirdClient = ClientVersions(f.folder, skFirebird, "F");

    f.firebirdRegistryFolder = info.GetServerDirectory(skFirebird);
    f.firebirdRegistryFolderExists = files.DirectoryExists(f.firebirdRegistryFolder);
    f.firebird.folder = f.firebirdRegistryFolder;
    ReadInstalledServer(skFirebird, f, f.firebird);
    ReadInstalledServer(skInterBase, f, f.interbase);
    const int serversNow = static_cast<int>(f.firebird.run) * 2 + (f.interbase.run != ServerRun::NotRunning ? 1 : 0);
    try {
        f.port3050.sockets = listeners_.ForPass(serversNow);
    } catch (const PlatformError& e) {
        f.port3050.error = e.what();
    }
    if (answers_ && f.firebird.run != ServerRun::NotRunning && f.port3050.sockets && !f.port3050.sockets->empty())
        f.port3050.answer = answers_->ForPass(ServerAnswerState(serversNow, f), AddressToAsk(*f.port3050.sockets));

    f.firebirdConf = ReadFirebirdConf(view_.files, servers_, f.firebirdRegistryFolder);

    f.udfFolder = layout.Path(layout.row->udfFolder);
    if (f.folderExists) {
        for (const char* library : UdfLibraries)
            if (!files.FileExists(f.udfFolder + library)) f.udfMissing.push_back(library);
        f.udfRefusedBy = UdfRefusal(layout, f.udfFolder,
                                    f.selectedServer == 0 ? info.GetFileVersionString(layout.serverExecutable, true)
                                                          : f.selectedVersion);
    }
    f.serverExecutableFound =
        f.folderExists && (layout.classic ? files.FileExists(folder + "bin\\FBServer.EXE") : layout.serverFound);
    // What the switch would make services of and the copy would take.
    if (f.folderExists)
        f.folderWriter = FirstUntrustedWriter(
            files, ServerProgramPaths(folder, {layout.Path(layout.row->serviceGuardian),
                                               layout.Path(layout.row->serviceServer),
                                               layout.Path(layout.row->clientLibrary)}));

    f.firewall.supported = IsWinXPOrLater(view_.system);
    if (f.firewall.supported) {
        try {
            f.firewall.enabled = IsFirewallEnabled(view_.firewall);
            f.firewall.port3050Open = IsTcpPortListed(view_.firewall, FirebirdPort);
        } catch (const PlatformError& e) {
            // Common on workstations where another product has taken over from
            // the system's firewall: a state to show, not an error.
            f.firewall.enabled.reset();
            f.firewall.port3050Open.reset();
            f.firewall.error = e.what();
        }
    }
    return f;
}
