// What one diagnosis pass reads of the workstation; nothing here decides.
#include <exception>

#include "app/uMain.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"
#include "firewall/u_WindowsFirewall.h"
#include "platform/errors.h"

namespace {
const char* const UdfLibraries[] = {"ilva_udf.dll", "welna_udf.dll", "ib_udf.dll", "zbior.dll"};

ServerRun AsServerRun(TSerwerInfo::RunningAs run) {
    switch (run) {
    case TSerwerInfo::RunningAs::Service: return ServerRun::Service;
    case TSerwerInfo::RunningAs::Application: return ServerRun::Application;
    case TSerwerInfo::RunningAs::NotRunning: break;
    }
    return ServerRun::NotRunning;
}

// Where the registry puts a server and what is installed there. Only the
// status report shows these, so an entry that cannot be read leaves its
// reason instead of ending the pass.
void ReadInstalledServer(TSerwerInfo& info, FileSystem& files, TServerKind kind, const DiagnosisFacts& pass,
                         ServerFacts& out) {
    try {
        const bool firebird = kind == skFirebird;
        if (!firebird) out.folder = info.GetServerDirectory(kind);
        const std::string bin = WithTrailingBackslash(out.folder) + "bin\\" + (firebird ? "F" : "I");
        std::string executable = bin + "BServer.EXE";
        // The field usually names the registry's folder: its classic server was looked for already.
        if (firebird && (out.folder == pass.folder ? pass.classicServer : files.FileExists(bin + "b_inet_server.exe")))
            executable = bin + "b_inet_server.exe";
        out.installed = !out.folder.empty() && files.FileExists(executable);
        out.version = out.installed ? info.GetFileVersionString(executable, true) : "";
    } catch (const std::exception& e) {
        out.error = e.what();
    }
}
}  // namespace

std::optional<VersionPair> TfrmMain::ReadClientVersions(TServerKind Kind, const std::string& Letter) {
    const std::string program = Letter + ServerExecutableName(Letter);
    try {
        VersionPair versions;
        versions.library = FSerwerInfo->GetFileVersionString(ClientLibraryName, true);
        const std::string directory = TrimChars(edPath.Text, ControlCharsAndBlank()).empty()
                                          ? FSerwerInfo->GetServerDirectory(Kind)
                                          : edPath.Text;
        std::string executable = AddTrailingBackslash(directory) + "Bin\\" + program;
        // The field names Firebird's folder while InterBase runs: InterBase's
        // server is where its own registry value says.
        if (Kind == skInterBase && !platform_.files.FileExists(executable))
            executable = AddTrailingBackslash(FSerwerInfo->GetServerDirectory(skInterBase)) + "Bin\\" + program;
        versions.server = FSerwerInfo->GetFileVersionString(executable, true);
        // InterBase 6.0.2 servers report this product version.
        if (Kind == skInterBase && versions.server == "1.00.000") versions.server = "6.0.2.0";
        return versions;
    } catch (...) {
        // A version that cannot be read says nothing of the library.
        return std::nullopt;
    }
}

DiagnosisFacts TfrmMain::ReadDiagnosisFacts() {
    FileSystem& files = platform_.files;
    TSerwerInfo& info = *FSerwerInfo;
    DiagnosisFacts f;
    f.folder = edPath.Text;
    f.selectedServer = cbSerwer.ItemIndex;
    const std::string folder = WithTrailingBackslash(f.folder);
    f.classicServer = files.FileExists(folder + "bin\\" + "F" + "b_inet_server.exe");
    f.folderExists = files.DirectoryExists(f.folder);
    const std::string serverFile = f.classicServer ? "b_inet_server.exe" : "BServer.EXE";
    f.selectedVersion = info.GetFileVersionString(folder + "bin\\" + (f.selectedServer == 0 ? "I" : "F") + serverFile, true);

    f.clientLibraryError = info.CheckClientLibrary();
    f.firebird.run = AsServerRun(info.FirebirdRunningAs());
    f.clientLibraryVersion = info.GetFileVersionString(ClientLibraryName, true);
    const std::string inSystemFolder = GetSystemDir() + "\\" + ClientLibraryName;
    if (files.FileExists(inSystemFolder)) f.clientLibraryPath = inSystemFolder;
    f.clientLibraryElsewhere = info.ClientLibraryOutsideSystemFolder();

    f.interbase.run = AsServerRun(info.InterBaseRunningAs());
    if (f.interbase.run != ServerRun::NotRunning) {
        f.multiProcessor = info.IsMultiProcessor();
        if (f.folderExists) f.interbaseClient = ReadClientVersions(skInterBase, "I");
    }
    if (f.firebird.run != ServerRun::NotRunning && f.folderExists) f.firebirdClient = ReadClientVersions(skFirebird, "F");

    f.firebirdRegistryFolder = info.GetServerDirectory(skFirebird);
    f.firebirdRegistryFolderExists = files.DirectoryExists(f.firebirdRegistryFolder);
    f.firebird.folder = f.firebirdRegistryFolder;
    ReadInstalledServer(info, files, skFirebird, f, f.firebird);
    ReadInstalledServer(info, files, skInterBase, f, f.interbase);
    try {
        f.port3050.sockets = FListenerWatch->ForPass(static_cast<int>(f.firebird.run) * 2 +
                                                     (f.interbase.run != ServerRun::NotRunning ? 1 : 0));
    } catch (const PlatformError& e) {
        f.port3050.error = e.what();
    }

    if (f.folderExists)
        for (const char* library : UdfLibraries)
            if (!files.FileExists(folder + "udf\\" + library)) f.udfMissing.push_back(library);
    f.serverExecutableFound = f.folderExists && files.FileExists(folder + "bin\\" + "F" + "BServer.EXE");

    f.firewall.supported = IsWinXPOrLater();
    if (f.firewall.supported) {
        try {
            f.firewall.enabled = IsFirewallEnabled(platform_.firewall);
            f.firewall.port3050Open = IsFirebirdPortOpen();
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
