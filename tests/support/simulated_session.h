#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/log_files.h"
#include "platform/program_waits.h"
#include "platform/session.h"

// The run's own facts in memory: the log's files, the clock, who runs the
// program, its standard output and the programs it waits for.
class SimulatedSession final : public LogFiles, public Session, public ProgramWaits {
public:
    // --- log files (names compare exactly; the log's writer builds them)
    std::string commonDataFolder = "C:\\ProgramData";
    std::string temporaryFolder = "C:\\Users\\admin\\AppData\\Local\\Temp";
    // Appends and folders under these prefixes are refused (a folder for
    // administrators only, seen by a run without their rights).
    std::set<std::string> refusedFolders;
    std::set<std::string> protectedFolders;
    // What each protected folder was to keep had it turned out a user's.
    std::map<std::string, ForeignFolder> foreignFolderRules;
    std::map<std::string, std::string> logFiles;  // path -> contents
    // Appends to these paths fail with the system's text (a planted link, a
    // full disk); so does everything when `logStorageError` is set.
    std::set<std::string> refusedAppends;
    std::optional<std::string> logStorageError;
    std::vector<std::string> rotations;  // "from -> to"
    // Each file's identity: a file made anew (CreateNew, ReplaceFile) gets a
    // new one; writes into it keep it.
    std::map<std::string, int> fileIds;
    // The temporary folder cannot be given (the system's own account on a
    // Windows without SystemTemp).
    std::optional<std::string> temporaryFolderError;
    std::vector<std::string> systemEvents;
    std::optional<std::string> systemEventError;
    // Told of each protected folder made, so the files can hold it too.
    std::function<void(const std::string&)> folderCreated;

    // --- the run
    LocalTime now{2026, 12, 16, 10, 30, 5, 42, 60};
    std::uint32_t processId = 4242;
    std::string userName = "FIRMA\\admin";
    bool elevated = true;
    std::string computerName = "STANOWISKO-07";
    std::optional<std::string> computerNameError;  // the name cannot be read
    bool interactiveDesktop = true;
    std::string standardOutput;
    std::optional<std::string> standardOutputError;

    // --- machine-wide locks: held by another copy of the program, held by
    // this run now, and every name this run asked for with its bound
    std::set<std::string> locksHeldElsewhere;
    std::set<std::string> locksHeld;
    std::vector<std::pair<std::string, unsigned>> lockRequests;
    std::optional<std::string> lockError;
    // Objects another account made first under a lock's name: name -> kind
    // ("mutex", "event").
    std::map<std::string, std::string> lockObjectsOfOthers;
    // Runs when a lock is taken, before it is handed out.
    std::function<void(const std::string&)> onLockTaken;

    // --- programs started and waited for
    struct WaitedProgram {
        std::string file;
        std::string parameters;
        std::uint32_t timeoutMs = 0;
    };
    std::vector<WaitedProgram> waitedPrograms;
    ProgramExit programExit{true, 0};
    std::optional<std::string> programStartError;
    // Runs while the program "runs": what the installer changes on the machine.
    std::function<void(const WaitedProgram&)> whileProgramRuns;

    std::string CommonDataFolder() override;
    void CreateProtectedFolder(const std::string& path, ForeignFolder foreign) override;
    std::uint64_t FileSize(const std::string& path) override;
    void Append(const std::string& path, const std::string& bytes) override;
    void Rotate(const std::string& path, const std::string& older) override;
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) override;
    LocalTime Now() override;
    std::uint32_t ProcessId() override;
    std::string UserName() override;
    bool Elevated() override;
    std::string ComputerName() override;
    bool InteractiveDesktop() override;
    void WriteStandardOutput(const std::string& bytes) override;
    std::unique_ptr<MachineLock> AcquireMachineLock(const std::string& name, unsigned timeoutMs) override;
    std::string TemporaryFolder() override;
    void WriteSystemEvent(const std::string& text) override;
    std::unique_ptr<MadeFile> CreateNew(const std::string& path) override;
    // Another program deletes the file and puts a new one of that name in
    // its place.
    void ReplaceFile(const std::string& path, const std::string& contents);
    ProgramExit StartAndWait(const std::string& file, const std::string& parameters,
                             std::uint32_t timeoutMs) override;
    // A program already started, waited for: recorded as above, the same
    // exit given.
    ProgramExit WaitFor(const std::string& file, const std::string& parameters, std::uint32_t timeoutMs);

    // The log's lines as written, without their line ends.
    std::vector<std::string> LogLines(const std::string& path) const;
};
