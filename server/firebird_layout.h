#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"

// Where an installed Firebird keeps its parts. Two generations lay them out
// differently: up to 2.5 the programs lie in the root folder's bin\ (the
// classic server an executable of its own), from 3.0 on one executable in
// the root folder serves every server mode, with firebird.conf, the client
// library and the service installer beside it. Each layout is one row of
// the table below; whatever reaches a Firebird file or service asks the row,
// so the window has one way through for both.
enum class FirebirdLayoutKind { BinFolder, RootFolder };

struct FirebirdLayoutRow {
    FirebirdLayoutKind kind;
    const char* name;              // for the report: "2.x" or "3.0+"
    // Relative to the root folder, spelled as each use has always spelled it.
    const char* server;            // the server the diagnosis looks for
    const char* classicServer;     // the classic server, looked for first; none from 3.0 on
    const char* serviceServer;     // the server as the service's command line names it
    const char* serviceGuardian;   // the guardian as its service's command line names it
    const char* application;       // the server started as an application
    const char* clientLibrary;
    const char* clientLibraryWow64;  // the 32-bit client of a 64-bit kit; none in the 2.x row
    const char* udfFolder;         // with its trailing backslash
    const char* configFile;        // none in the 2.x row: the program reads none there
    // The services as that generation's own service installer makes them.
    const char* serverSwitches;    // with a guardian
    const char* serverAloneSwitches;  // without one; none where a guardian is always used
    const char* guardianSwitches;
    const char* serverDisplayName;   // none: the service's name
    const char* guardianDisplayName;
    std::uint32_t serviceType;
};

// The two rows: bin\FBServer.EXE (2.x), firebird.exe in the root (3.0+).
const FirebirdLayoutRow& BinFolderLayout();
const FirebirdLayoutRow& RootFolderLayout();

// One installation as its folder shows it.
struct FirebirdLayout {
    const FirebirdLayoutRow* row = nullptr;
    std::string root;             // the folder with its trailing backslash; "\" for an empty one
    bool classic = false;         // a 2.x classic server
    bool serverFound = false;     // the server executable of the row is there
    std::string serverExecutable; // the executable the version is read from

    bool rootFolder() const { return row->kind == FirebirdLayoutKind::RootFolder; }
    std::string Path(const char* relative) const { return root + relative; }
};

// The layout of the folder: 2.x when bin\ holds a server, 3.0+ when the root
// holds firebird.exe, else 2.x with nothing found (so a folder that holds no
// server is described as the Parts describe it).
FirebirdLayout FirebirdLayoutOf(FileReader& files, const std::string& folder);

// The generation a version text names ("4.0.2.2816" gives 4); none when it
// does not begin with a number.
std::optional<int> MajorVersion(const std::string& version);
// "Firebird 4.0" for "4.0.2.2816"; empty when the version says nothing.
std::string GenerationText(const std::string& version);

// The services that make the server run, in the order they are created,
// the one to start and whether a guardian starts the server.
struct ServicePlan {
    std::vector<ServiceDefinition> services;  // guardian first when there is one
    std::vector<std::string> programs;        // the files the services run
    std::string started;                      // the service to start
    bool guarded = false;
};

// `folderPrefix` is the server folder with its backslash (empty for none).
// The 2.x row always has a guardian; the 3.0+ row only when asked, as its
// installer's default sets up the server service alone.
ServicePlan FirebirdServicePlan(const FirebirdLayoutRow& row, const std::string& folderPrefix, bool withGuardian);
ServicePlan InterBaseServicePlan(const std::string& folderPrefix);

inline constexpr const char* FirebirdGuardianService = "FirebirdGuardianDefaultInstance";
