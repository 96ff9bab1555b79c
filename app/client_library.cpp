#include <cstdio>

#include "app/uMain.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"


std::optional<VersionPair> TfrmMain::ReadClientVersions(TServerKind Kind, const std::string& Letter) {
    return FReader->ClientVersions(edPath.Text, Kind, Letter);
}

bool TfrmMain::CheckClientVersion(TServerKind Kind, const std::string& Letter, bool Report) {
    const auto versions = ReadClientVersions(Kind, Letter);
    if (!versions) return false;
    if (versions->server == versions->library) return true;
    if (Report) {
        const std::string line = ClientMismatchText(*versions);
        if (!line.empty()) mKomunikaty.Lines.push_back(line);
    }
    return false;
}

void TfrmMain::btnCopyClick() {
    const ChangeScope change(*this);
    if (!change) return;
    if (!platform_.files.DirectoryExists(edPath.Text)) {
        platform_.messages.Show("Należy zainstalować serwer Firebird.", "Uwaga", mb::IconWarning);
        return;
    }
    const std::string serverDir = WithTrailingBackslash(edPath.Text);
    if (!platform_.files.FileExists(serverDir + "bin\\fbclient.dll")) {
        platform_.messages.Show("Nie znaleziono pliku fbclient.dll", "Uwaga", mb::IconWarning);
        return;
    }
    CopyClientLibrary(serverDir, "");
    RefreshStatus();
}

void TfrmMain::CopyClientLibrary(const std::string& ServerDir, const std::string& TargetDir) {
    FileSystem& files = platform_.files;
    const std::string targetDir = WithTrailingBackslash(TargetDir.empty() ? GetSystemDir() : TargetDir);
    const std::string target = targetDir + ClientLibraryName;
    std::string backup;
    if (IsFileLocked(files, target)) {
        // Named after the library the system loads, as the window shows it.
        const std::string version = FSerwerInfo->GetFileVersionString(ClientLibraryName, true);
        for (int counter = 1;; ++counter) {
            backup = targetDir + "gds32_v" + version + "_" + std::to_string(counter) + ".dll";
            if (!files.FileExists(backup)) break;
        }
        if (!files.RenameFile(target, backup)) backup.clear();
    }
    // A refused or failed copy must not leave the workstation without any gds32.dll.
    bool copied = false;
    try {
        copied = files.CopyFileOver(ServerDir + "bin\\fbclient.dll", target);
    } catch (...) {
        if (!backup.empty()) files.RenameFile(backup, target);
        throw;
    }
    if (!copied && !backup.empty()) files.RenameFile(backup, target);
}
