#include "server/folder_writers.h"

#include <algorithm>
#include <cctype>

#include "common/paths.h"
#include "platform/errors.h"

namespace {
const char* const TrustedSids[] = {
    "S-1-5-32-544",  // Administrators
    "S-1-5-18",      // SYSTEM, the services' own account
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
    "S-1-3-4",       // OWNER RIGHTS: the owner, whom the list already names
};

std::string WithoutTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Windows names are compared without regard to ASCII case.
bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

bool Trusted(const std::string& sid, const std::string& programAccount) {
    if (!programAccount.empty() && sid == programAccount) return true;
    return std::any_of(std::begin(TrustedSids), std::end(TrustedSids),
                       [&](const char* trusted) { return sid == trusted; });
}
}  // namespace

std::optional<UntrustedWriter> FirstUntrustedWriter(FileReader& files, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (!files.FileExists(path) && !files.DirectoryExists(path)) continue;
        try {
            const FileWriters writers = files.Writers(path);
            for (const AccountName& account : writers.accounts)
                if (!Trusted(account.sid, writers.programAccount))
                    return UntrustedWriter{path, account.name.empty() ? account.sid : account.name};
        } catch (const PlatformError& e) {
            return UntrustedWriter{path, std::string("nie można odczytać uprawnień: ") + e.what()};
        }
    }
    return std::nullopt;
}

std::vector<std::string> ServerFolderPaths(const std::string& folder, const std::vector<std::string>& files) {
    const std::string bin = WithoutTrailingBackslashes(folder) + "\\Bin";
    std::vector<std::string> programs;
    for (const std::string& file : files) programs.push_back(bin + "\\" + file);
    return ServerProgramPaths(folder, programs);
}

std::vector<std::string> ServerProgramPaths(const std::string& folder, const std::vector<std::string>& programs) {
    std::vector<std::string> paths = {WithoutTrailingBackslashes(folder)};
    const auto listed = [&](const std::string& path) {
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return SameText(p, path); });
    };
    for (const std::string& program : programs) {
        const std::size_t slash = program.find_last_of('\\');
        if (slash == std::string::npos) continue;
        const std::string holder = WithoutTrailingBackslashes(program.substr(0, slash));
        if (!listed(holder)) paths.push_back(holder);
    }
    for (const std::string& program : programs)
        if (!listed(program)) paths.push_back(program);
    return paths;
}

std::string UntrustedFolderText(const std::string& folder, const UntrustedWriter& writer) {
    return "Folder serwera \"" + WithoutTrailingBackslashes(folder) + "\" mogą zmieniać nie tylko administratorzy (" +
           writer.path + ": " + writer.account +
           ").\rUsługi serwera działają na koncie SYSTEM, więc nie są tworzone na programach z takiego folderu, a "
           "biblioteka klienta nie jest z niego kopiowana do folderu systemowego.\rNależy zainstalować serwer w "
           "folderze, który mogą zmieniać tylko administratorzy (na przykład w Program Files), albo odebrać innym "
           "kontom prawo zapisu.";
}
