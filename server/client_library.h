#pragma once
#include <string>

#include "platform/platform.h"
#include "server/uInfo.h"

// The server's client library (bin\fbclient.dll up to 2.5, fbclient.dll in
// the root folder from 3.0 on) copied over the one the
// system loads (gds32.dll). A gds32.dll in use is renamed aside first, after
// its version, and comes back when the copy fails, so the workstation is
// never left without one.
class ClientLibraryCopy {
public:
    ClientLibraryCopy(FileSystem& files, MessageBoxes& messages, SystemInfo& system, TSerwerInfo& info);
    ClientLibraryCopy(const ClientLibraryCopy&) = delete;
    ClientLibraryCopy& operator=(const ClientLibraryCopy&) = delete;

    // The copy the window offers, from the server folder `folder`: false,
    // after a box that says why, when there is no server or no library there.
    bool CopyFromServerFolder(const std::string& folder);
    // `ServerDir` ends in a backslash; an empty `TargetDir` is the system folder.
    void CopyClientLibrary(const std::string& ServerDir, const std::string& TargetDir);
    // The client library of the server in `folder`, as its layout places it.
    std::string SourceFor(const std::string& folder);

private:
    std::string MissingRunTime(const std::string& source);

    FileSystem& files_;
    MessageBoxes& messages_;
    SystemInfo& system_;
    TSerwerInfo& info_;
};

// The file exists and another program holds it open.
bool IsFileLocked(FileSystem& files, const std::string& FileName);
