#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// The Firebird installer: where it is looked for, how it is started and
// fetched.
inline constexpr const char* InstallerFileName = "firebird-2.5.1.exe";
inline constexpr const char* InstallerSwitches = "/SILENT /COPYFBCLIENT";
inline constexpr const char* InstallerRepairSwitches = "/FORCE";
inline constexpr const char* InstallerUrlPath = "/_fb_files/firebird-2.5.1.exe";
// A download or a copy lands here first and takes the installer's name only
// once its digest matches (or somebody at the machine accepted it), so a
// broken or foreign file is never started unasked.
inline constexpr const char* InstallerPartialSuffix = ".part";

// The work modes of the HTTP client's progress events.
enum class TWorkMode { wmRead, wmWrite };

// A download that could not produce the maker's installer; the text says why.
class InstallerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user gave up the download on the progress window; not an error.
class DownloadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// No byte for this long ends a transfer, however long it has run.
inline constexpr unsigned DownloadStallMs = 60'000;
// The installer is a few tens of MB: a body announced or received beyond
// this is refused before it can exhaust the memory that holds it.
inline constexpr std::int64_t MaxInstallerBytes = 256LL * 1024 * 1024;

// A proxy for the download: a host and a port, 0 for the client's default.
struct ProxyAddress {
    std::string host;
    std::int32_t port = 0;
    bool operator==(const ProxyAddress&) const = default;
};

// The proxy that a "ProxyServer" value names for http://, read as Windows
// reads it: "host[:port]" for every protocol, or a list such as
// "http=host:port;https=host:port" whose http= entry counts. Nothing when it
// names no proxy that can be used for HTTP.
std::optional<ProxyAddress> ProxyForHttp(const std::string& proxyServer);

// Whether a bypass list ("ProxyOverride": entries separated by semicolons,
// "*" for any run of characters, "<local>" for a name without a dot) lists
// the host, without regard to letter case.
bool BypassesProxy(const std::string& bypassList, const std::string& host);

// The host of an address "scheme://host[:port]/path", without its port
// (an IPv6 literal keeps its brackets).
std::string UrlHost(const std::string& url);

// The SHA-256 of the maker's installer that a download must match, lower-case
// hexadecimal; a build setting, empty when the build was given none.
std::string ExpectedInstallerSha256();

// Two digests in hexadecimal, compared without regard to letter case; an
// empty one never matches.
bool SameDigest(const std::string& a, const std::string& b);
