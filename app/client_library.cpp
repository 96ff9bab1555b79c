#include <cstdio>

#include "app/uMain.h"
#include "common/paths.h"
#include "common/uQelGlobals.h"

namespace {
constexpr const char* MismatchLine = "Wykryto niezgodność wersji serwera (%s) i biblioteki gds32.dll (%s)";
constexpr const char* MismatchAdvice =
    " Programy mogą działać nieprawidłowo! Należy uaktualnić plik gds32.dll w katalogu C:\\Windows\\SYSTEM32\\";
}  // namespace

// Chosen by what lies under the field's folder, whichever folder the
// version is then read from.
std::string TfrmMain::ServerExecutableName(const std::string& Letter) {
    return platform_.files.FileExists(WithTrailingBackslash(edPath.Text) + "bin\\" + Letter + "b_inet_server.exe")
               ? "b_inet_server.exe"
               : "BServer.EXE";
}

bool TfrmMain::CheckClientVersion(TServerKind Kind, const std::string& Letter, bool Report) {
    const std::string program = Letter + ServerExecutableName(Letter);
    try {
        const std::string library = FSerwerInfo->GetFileVersionString(ClientLibraryName, true);
        const std::string directory = TrimChars(edPath.Text, ControlCharsAndBlank()).empty()
                                          ? FSerwerInfo->GetServerDirectory(Kind)
                                          : edPath.Text;
        std::string executable = AddTrailingBackslash(directory) + "Bin\\" + program;
        // The field names Firebird's folder while InterBase runs: InterBase's
        // server is where its own registry value says.
        if (Kind == skInterBase && !platform_.files.FileExists(executable))
            executable = AddTrailingBackslash(FSerwerInfo->GetServerDirectory(skInterBase)) + "Bin\\" + program;
        std::string server = FSerwerInfo->GetFileVersionString(executable, true);
        // InterBase 6.0.2 servers report this product version.
        if (Kind == skInterBase && server == "1.00.000") server = "6.0.2.0";
        if (server == library) return true;
        // A server whose version cannot be read says nothing of the library.
        if (Report && !server.empty()) {
            const int n = std::snprintf(nullptr, 0, MismatchLine, server.c_str(), library.c_str());
            std::string line(static_cast<std::size_t>(n) + 1, '\0');
            std::snprintf(line.data(), line.size(), MismatchLine, server.c_str(), library.c_str());
            line.resize(static_cast<std::size_t>(n));
            mKomunikaty.Lines.push_back(line + MismatchAdvice);
        }
        return false;
    } catch (...) {
        return false;
    }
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
