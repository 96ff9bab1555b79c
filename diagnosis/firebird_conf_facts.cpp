#include "diagnosis/firebird_conf_facts.h"

#include <exception>

#include "common/paths.h"
#include "server/firebird_layout.h"

FirebirdConfFacts ReadFirebirdConf(FileReader& files, ServerReader& servers, const std::string& folder) {
    FirebirdConfFacts f;
    if (folder.empty()) return f;
    const std::string root = WithTrailingBackslash(folder);
    const std::string executable = root + RootFolderLayout().server;
    if (!files.FileExists(executable)) return f;
    f.path = root + RootFolderLayout().configFile;
    try {
        f.version = servers.GetFileVersionString(executable, true);
        const int major = MajorVersion(f.version).value_or(0);
        if (major < 3) return f;
        // What the server reads is what counts: a file it cannot have is
        // one it runs on defaults without.
        const std::string text = files.FileExists(f.path)
                                     ? files.ReadFileStart(f.path, fbconf::MaxFileBytes + 1).bytes
                                     : std::string();
        if (text.size() > fbconf::MaxFileBytes) {
            f.error = "plik " + f.path + " jest za duży";
            return f;
        }
        f.settings = fbconf::ReadSettings(text, major);
    } catch (const std::exception& e) {
        f.error = e.what();
    }
    return f;
}
