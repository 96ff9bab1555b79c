#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What an existing folder keeps when it turns out to be a user's (its owner
// neither the administrators, SYSTEM nor the program's own account): its
// owner and access list become the administrators' either way.
enum class ForeignFolder {
    KeepContents,    // the log's folder: the log written by another administrator stays
    RemoveContents,  // the installer's folder: nothing planted beside the installer survives
};

// Where the action log lives and how its lines reach the disk. Every call
// raises PlatformError with the system's text when it fails; the log's writer
// decides what a failure means (nothing, for the program's work).
class LogFiles {
public:
    virtual ~LogFiles() = default;
    // The machine's folder for data of all users (%ProgramData%), without a
    // trailing backslash.
    virtual std::string CommonDataFolder() = 0;
    // The user's temporary folder, without a trailing backslash: where the
    // lines go when the usual place cannot be written.
    virtual std::string TemporaryFolder() = 0;
    // Creates the folder when it is missing, with an access list of its own
    // (Administrators and SYSTEM full control, Users read, nothing
    // inherited); an existing folder is left as it is, unless it is a
    // user's (see ForeignFolder). Raises when the folder or any folder above
    // it is a link or junction, or when it lies on a network volume.
    virtual void CreateProtectedFolder(const std::string& path, ForeignFolder foreign) = 0;
    // The file's size in bytes; 0 when there is no such file.
    virtual std::uint64_t FileSize(const std::string& path) = 0;
    // Appends the bytes at the end of the file, creating it when missing. A
    // link, junction or second hard link planted under the file's name is not
    // written through: it raises.
    virtual void Append(const std::string& path, const std::string& bytes) = 0;
    // The file's first `maxBytes` bytes; nothing when there is no such file.
    virtual std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) = 0;
    // Renames the file to `older`, replacing what was there.
    virtual void Rotate(const std::string& path, const std::string& older) = 0;
};
