#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/session.h"

// The settings of a Firebird 3.0+ server that decide whether clients of the
// 2.5 generation get in, read from its firebird.conf (and a database's entry
// in databases.conf), and the change that lets them in. Reading and editing
// are plain functions of the file's bytes; the file work goes through the
// platform.
namespace fbconf {

inline constexpr const char* WireCrypt = "WireCrypt";
inline constexpr const char* AuthServer = "AuthServer";
inline constexpr const char* UserManager = "UserManager";
inline constexpr const char* DataTypeCompatibility = "DataTypeCompatibility";

// A file larger than this is no configuration: it is not read.
inline constexpr std::size_t MaxFileBytes = 16u * 1024 * 1024;

// One key as the server sees it.
struct Setting {
    std::string value;    // in force: the active line's, or the version's default
    bool written = false; // an active line sets it (else the default holds)
    friend bool operator==(const Setting&, const Setting&) = default;
};

struct Settings {
    int major = 3;  // the server's generation: 3, 4, 5...
    Setting wireCrypt, authServer, userManager;
    std::optional<Setting> dataTypeCompatibility;  // from 4.0 on
    friend bool operator==(const Settings&, const Settings&) = default;

    bool AllowsLegacyLogin() const;        // Legacy_Auth among AuthServer's plugins
    bool HasLegacyUserManager() const;     // Legacy_UserManager among UserManager's
    bool RequiresWireCrypt() const;        // WireCrypt = Required (a 2.5 client cannot encrypt)
};

// The version's default for a key, as the shipped file's comments give it.
std::string DefaultValue(int major, const std::string& key);

// The value in force for `key` in the file's text; none when no active line
// sets it. Keys are matched without regard to case; of several active lines
// the last counts, as the server reads them.
std::optional<std::string> ActiveValue(const std::string& text, const std::string& key);

// The settings of firebird.conf's text for a server of generation `major`.
Settings ReadSettings(const std::string& text, int major);
// The settings a database named `database` (its alias or its path, compared
// without regard to case) has by databases.conf's text over `global`.
Settings ApplyDatabaseEntry(const std::string& databasesConf, const std::string& database, Settings global);

// Whether a plugin list ("Srp, Legacy_Auth", separated by blanks, commas or
// semicolons) names `plugin`, without regard to case.
bool ListsPlugin(const std::string& list, const std::string& plugin);

// A key set to a value by the change.
struct Change {
    std::string key;
    std::string value;
    friend bool operator==(const Change&, const Change&) = default;
};

// The lines to set so that 2.5 clients get in (WireCrypt, AuthServer and
// UserManager, keeping the plugins listed); empty when nothing is missing.
std::vector<Change> ChangesForLegacyClients(const Settings& settings);
// "Key = value", as the lines are written and shown.
std::string LineText(const Change& change);

// The text with each key set: its active line (the one in force) replaced,
// else a new line after the commented default ("#Key = ..."), else a line at
// the end. Every other byte stays: comments, order, line ends (the new line
// takes its neighbour's), a byte order mark, bytes of any encoding.
std::string Edited(const std::string& text, const std::vector<Change>& changes);

// The change of a firebird.conf on the disk, and its undoing.
class ConfEditor {
public:
    ConfEditor(FileSystem& files, Session& session) : files_(files), session_(session) {}

    // The file's bytes; PlatformError when missing, unreadable or larger
    // than a configuration is.
    std::string Read(const std::string& path);
    // Copies the file beside itself (named with the date and time), then
    // writes the changed text through a new file in the same folder renamed
    // over it. Returns the copy's path. Raises, with the file unchanged,
    // when the folder or the file is one an account beyond the
    // administrators can change (the server would read a file swapped under
    // the program), when the copy or the write fails.
    std::string Apply(const std::string& path, const std::vector<Change>& changes);
    // Puts the copy back over the file, the same way.
    void Restore(const std::string& path, const std::string& copy);

private:
    void ReplaceThroughTemporary(const std::string& path, const std::string& text);
    std::string Folder(const std::string& path) const;

    FileSystem& files_;
    Session& session_;
};

}  // namespace fbconf
