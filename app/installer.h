#pragma once
#include <stdexcept>
#include <string>

// The Firebird installer: where it is looked for, how it is started and
// fetched.
inline constexpr const char* InstallerFileName = "firebird-2.5.1.exe";
inline constexpr const char* InstallerSwitches = "/SILENT /COPYFBCLIENT";
inline constexpr const char* InstallerRepairSwitches = "/FORCE";
inline constexpr const char* InstallerUrlPath = "/_fb_files/firebird-2.5.1.exe";
// The download lands here first and takes the installer's name only once its
// digest matches, so a broken or foreign file is never started.
inline constexpr const char* InstallerPartialSuffix = ".part";

// The work modes of the HTTP client's progress events.
enum class TWorkMode { wmRead, wmWrite };

// A download that could not produce the maker's installer; the text says why.
class InstallerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SHA-256 of the maker's installer that a download must match, lower-case
// hexadecimal; a build setting, empty when the build was given none.
std::string ExpectedInstallerSha256();

// Two digests in hexadecimal, compared without regard to letter case; an
// empty one never matches.
bool SameDigest(const std::string& a, const std::string& b);
