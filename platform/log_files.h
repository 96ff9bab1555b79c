#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What an existing folder of the administrators (or SYSTEM, or the program's
// account) keeps when its access list turns out not to be the protected one:
// the list is set again either way. A folder anyone else made is never
// adopted: it is moved aside and a new one made.
enum class ForeignFolder {
    KeepContents,    // the log's folder: the log written by another administrator stays
    RemoveContents,  // the installer's folder: nothing planted beside the installer survives
};

// A file this run made new for another program to write (the installer's
// log), known by its file id: a file put in its place is never taken for it.
class MadeFile {
public:
    virtual ~MadeFile() = default;
    // The file's first `maxBytes` bytes, read only while its name still
    // leads to the very file made (the same file id); PlatformError otherwise.
    virtual std::string ReadStart(std::size_t maxBytes) = 0;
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
    // lines go when the usual place cannot be written. For the system's own
    // account a folder only administrators can write (%SystemRoot%\SystemTemp),
    // never C:\Windows\Temp; PlatformError when there is none.
    virtual std::string TemporaryFolder() = 0;
    // One entry in the system's event log (source "Ustawnik"): where the
    // lines go when no file can take them.
    virtual void WriteSystemEvent(const std::string& text) = 0;
    // Creates the folder when it is missing, with an access list of its own
    // (Administrators and SYSTEM full control, Users read, nothing
    // inherited); an existing folder is checked on every call, through its
    // handle (see ForeignFolder). Raises when any folder above it is a link
    // or junction, or when it lies on a network volume.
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
    // Makes the file new and empty. PlatformError when the
    // name is taken (whatever stands there: a leftover, a link) or the file
    // cannot be made.
    virtual std::unique_ptr<MadeFile> CreateNew(const std::string& path) = 0;
};
