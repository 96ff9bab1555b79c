#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

// The start of a file and its whole size.
struct FileStart {
    std::string bytes;
    std::uint64_t size = 0;
};

// An account as the system names it: its SID ("S-1-5-32-544") and its name,
// the SID again when it has none.
struct AccountName {
    std::string sid;
    std::string name;
    bool operator==(const AccountName&) const = default;
};

// Who may change a file or folder.
struct FileWriters {
    // Its owner first, then every account an entry of its access list allows
    // to write or add to it, delete it, or change its access list or owner
    // (entries that only pass on to what a folder holds left out). No access
    // list at all lets everyone ("S-1-1-0").
    std::vector<AccountName> accounts;
    // The SID of the account the program runs as.
    std::string programAccount;
};

// What can be learned of files without changing any.
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    // True when the existing file cannot be opened for reading and writing
    // with no sharing, whatever the reason.
    virtual bool OpenExclusiveFails(const std::string& path) = 0;
    // The path as the file system resolves it, for comparing two spellings of
    // one folder: absolute, backslashes, short (8.3) names and trailing
    // blanks, dots and backslashes resolved, and every folder that exists
    // written as the file system stores it (long name, its own letter case).
    // The rest stays as written; the text unchanged when it cannot be made
    // absolute.
    virtual std::string FullLongPath(const std::string& path) = 0;
    // The file's first `maxBytes` bytes and its whole size, read while others
    // may read, write or delete it. A link or junction under the name is not
    // followed. PlatformError naming the file and the reason when it is
    // missing, a link or a folder, or cannot be opened or read.
    virtual FileStart ReadFileStart(const std::string& path, std::size_t maxBytes) = 0;
    // Who may change the file or folder, read from it as it is (a link is
    // not followed). PlatformError naming it and the reason when its
    // security cannot be read.
    virtual FileWriters Writers(const std::string& path) = 0;
};

// A source larger than the copy's bound: refused before a byte is copied.
class FileTooLarge : public PlatformError {
public:
    using PlatformError::PlatformError;
};

class FileSystem : public FileReader {
public:
    // Copies over an existing target; false when the copy was refused.
    virtual bool CopyFileOver(const std::string& from, const std::string& to) = 0;
    // Copies the bytes of `from` into a new file `to`, which must not exist
    // yet (a link of that name counts as existing and is not followed). The
    // source is opened once, not through a link, shared only for reading
    // while it is copied; its size is checked first, and one larger than
    // `maxBytes` is refused (FileTooLarge) before anything is written. The
    // new file carries none of the source's attributes (read-only, hidden,
    // system). Returns the SHA-256 of the bytes copied, in lower-case
    // hexadecimal. PlatformError naming the file and the reason when the
    // source cannot be opened or read or the copy written; nothing of the
    // copy is left then.
    virtual std::string CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) = 0;
    // Renames a file (a library in use can be moved though not overwritten);
    // false when refused.
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // Creates or replaces the file with these bytes; PlatformError naming the
    // file and the system's reason when it cannot be created or written.
    virtual void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
    // Creates a file that must not exist yet, with these bytes; a link of
    // that name is not followed but counts as existing. PlatformError naming
    // the file and the system's reason when it exists or cannot be written.
    virtual void CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
    // Renames over an existing target; PlatformError when refused.
    virtual void RenameOver(const std::string& from, const std::string& to) = 0;
    virtual void RemoveFile(const std::string& path) = 0;
    // Removes a file the program left behind, read-only or not (a link of
    // that name is removed, never followed); nothing when there is none.
    // PlatformError naming the file and the reason when it stays.
    virtual void RemoveLeftoverFile(const std::string& path) = 0;
    // Moves a directory to a new name on the same volume; false when refused
    // (the name is taken, a file in it is open).
    virtual bool RenameDirectory(const std::string& from, const std::string& to) = 0;
};
