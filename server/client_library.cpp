#include "server/client_library.h"

#include "common/paths.h"
#include "server/firebird_layout.h"
#include "server/folder_writers.h"

namespace {
// The C and C++ run-time libraries the 3.0, 4.0 and 5.0 kits lay beside
// fbclient.dll: their client installers leave them there, or install them
// into the system folder, so a copy in the system folder loads only where
// the system folder has them too.
const char* const RunTimeLibraries[] = {"msvcr100.dll", "msvcp100.dll", "vcruntime140.dll", "vcruntime140_1.dll",
                                        "msvcp140.dll"};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

ClientLibraryCopy::ClientLibraryCopy(FileSystem& files, MessageBoxes& messages, SystemInfo& system, TSerwerInfo& info)
    : files_(files), messages_(messages), system_(system), info_(info) {}

bool ClientLibraryCopy::CopyFromServerFolder(const std::string& folder) {
    if (!files_.DirectoryExists(folder)) {
        messages_.Show("Należy zainstalować serwer Firebird.", "Uwaga", mb::IconWarning);
        return false;
    }
    const std::string serverDir = WithTrailingBackslash(folder);
    const std::string source = SourceFor(serverDir);
    if (!files_.FileExists(source)) {
        messages_.Show("Nie znaleziono pliku fbclient.dll", "Uwaga", mb::IconWarning);
        return false;
    }
    // The system folder's library is loaded by every program, SYSTEM's too.
    if (const auto writer = FirstUntrustedWriter(files_, ServerProgramPaths(folder, {source}))) {
        messages_.Show(UntrustedFolderText(folder, *writer), "Uwaga", mb::IconWarning);
        return false;
    }
    if (const std::string missing = MissingRunTime(source); !missing.empty()) {
        messages_.Show("Nie skopiowano pliku " + source +
                           " jako gds32.dll: ta biblioteka potrzebuje bibliotek " + missing +
                           ", których nie ma w katalogu systemowym " + system_.SystemDirectory() +
                           ", więc programy nie mogłyby jej wczytać.\rNależy zainstalować pakiet Microsoft Visual "
                           "C++ Redistributable (x86), z którego pochodzą, albo klienta Firebird jego własnym "
                           "instalatorem.",
                       "Uwaga", mb::IconWarning);
        return false;
    }
    CopyClientLibrary(serverDir, "");
    return true;
}

// A 64-bit kit keeps the client of 32-bit programs in WOW64\; the system
// folder this 32-bit program writes to is theirs.
std::string ClientLibraryCopy::SourceFor(const std::string& folder) {
    const FirebirdLayout layout = FirebirdLayoutOf(files_, folder);
    if (layout.row->clientLibraryWow64) {
        const std::string wow64 = layout.Path(layout.row->clientLibraryWow64);
        if (info_.IsWow64() && files_.FileExists(wow64)) return wow64;
    }
    return layout.Path(layout.row->clientLibrary);
}

// The run-time libraries that lie beside the source and not in the system
// folder, listed for a message; empty when none is missing.
std::string ClientLibraryCopy::MissingRunTime(const std::string& source) {
    const std::string beside = FolderOf(source);
    const std::string system = WithTrailingBackslash(system_.SystemDirectory());
    std::string missing;
    for (const char* library : RunTimeLibraries)
        if (files_.FileExists(beside + library) && !files_.FileExists(system + library))
            missing += (missing.empty() ? "" : ", ") + std::string(library);
    return missing;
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
        copied = files_.CopyFileOver(SourceFor(ServerDir), target);
    } catch (...) {
        if (!backup.empty()) files_.RenameFile(backup, target);
        throw;
    }
    if (!copied && !backup.empty()) files_.RenameFile(backup, target);
}

bool IsFileLocked(FileSystem& files, const std::string& FileName) {
    return files.FileExists(FileName) && files.OpenExclusiveFails(FileName);
}
