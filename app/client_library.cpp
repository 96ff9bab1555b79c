#include "app/client_library.h"

#include "common/paths.h"
#include "server/folder_writers.h"

ClientLibraryCopy::ClientLibraryCopy(FileSystem& files, MessageBoxes& messages, SystemInfo& system, TSerwerInfo& info)
    : files_(files), messages_(messages), system_(system), info_(info) {}

bool ClientLibraryCopy::CopyFromServerFolder(const std::string& folder) {
    if (!files_.DirectoryExists(folder)) {
        messages_.Show("Należy zainstalować serwer Firebird.", "Uwaga", mb::IconWarning);
        return false;
    }
    const std::string serverDir = WithTrailingBackslash(folder);
    if (!files_.FileExists(serverDir + "bin\\fbclient.dll")) {
        messages_.Show("Nie znaleziono pliku fbclient.dll", "Uwaga", mb::IconWarning);
        return false;
    }
    // The system folder's library is loaded by every program, SYSTEM's too.
    if (const auto writer = FirstUntrustedWriter(files_, ServerFolderPaths(folder, {"fbclient.dll"}))) {
        messages_.Show(UntrustedFolderText(folder, *writer), "Uwaga", mb::IconWarning);
        return false;
    }
    CopyClientLibrary(serverDir, "");
    return true;
}

void ClientLibraryCopy::CopyClientLibrary(const std::string& ServerDir, const std::string& TargetDir) {
    const std::string targetDir = WithTrailingBackslash(TargetDir.empty() ? system_.SystemDirectory() : TargetDir);
    const std::string target = targetDir + ClientLibraryName;
    std::string backup;
    if (IsFileLocked(files_, target)) {
        // Named after the library the system loads, as the window shows it.
        const std::string version = info_.GetFileVersionString(ClientLibraryName, true);
        for (int counter = 1;; ++counter) {
            backup = targetDir + "gds32_v" + version + "_" + std::to_string(counter) + ".dll";
            if (!files_.FileExists(backup)) break;
        }
        if (!files_.RenameFile(target, backup)) backup.clear();
    }
    // A refused or failed copy must not leave the workstation without any gds32.dll.
    bool copied = false;
    try {
        copied = files_.CopyFileOver(ServerDir + "bin\\fbclient.dll", target);
    } catch (...) {
        if (!backup.empty()) files_.RenameFile(backup, target);
        throw;
    }
    if (!copied && !backup.empty()) files_.RenameFile(backup, target);
}

bool IsFileLocked(FileSystem& files, const std::string& FileName) {
    return files.FileExists(FileName) && files.OpenExclusiveFails(FileName);
}
