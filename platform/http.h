#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/errors.h"

// One GET as the download asks for it.
struct HttpGetRequest {
    std::string url;  // http://host[:port]/path
    std::string accept;
    std::string userAgent;
    std::string proxyHost;  // empty: straight to the server
    int proxyPort = 0;      // 0: the client's default port for the proxy
    unsigned connectTimeoutMs = 0;
    unsigned readTimeoutMs = 0;  // 0: no limit
    // A transfer that receives nothing for this long ends with HttpStalled,
    // however long it has already run; 0: no limit.
    unsigned stallTimeoutMs = 0;
    // Which proxy the caller chose and where the setting came from, for the
    // action log; the client does not read it.
    std::string proxyNote;
};

// The transfer received nothing for the request's stall bound.
class HttpStalled : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// Receives the body as it arrives. Every call comes on the thread that called
// Get; an exception thrown here ends the transfer at once and leaves Get.
class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // Once, before the body: its announced length, 0 when none was announced.
    virtual void WorkBegin(std::int64_t announced) = 0;
    // After every piece, with the running count of the body's bytes.
    virtual void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) = 0;
    // While nothing arrives (connecting, a server that is slow or silent):
    // at least every HttpWaitTickMs, so the caller's windows stay served.
    virtual void Waiting() {}
};

// The client hands over the body in pieces of at most this size, and calls
// Waiting at least this often while nothing arrives.
inline constexpr std::size_t HttpPieceBytes = 64 * 1024;
inline constexpr unsigned HttpWaitTickMs = 250;

// The current user's proxy configuration as the system resolves it (the
// user's settings, or the machine's where a policy makes them per machine).
struct UserProxyConfig {
    bool autoDetect = false;            // detect the settings automatically (WPAD)
    std::string autoConfigUrl;          // a configuration script's address (PAC); empty: none
    std::optional<std::string> proxy;   // the proxy named and switched on, as "ProxyServer" reads
    std::string bypass;                 // the hosts reached directly, as "ProxyOverride" reads
};

// What an automatic configuration gives for one address.
struct AutomaticProxy {
    bool found = false;                // false: detection found no configuration
    std::optional<std::string> proxy;  // the proxies to use, in order; nothing: a direct connection
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Redirects are not followed. PlatformError when there is no connection,
    // for every status but 2xx (its status line as the text), and for a body
    // that ends before its announced length; HttpStalled when nothing arrives
    // for the request's stall bound.
    virtual void Get(const HttpGetRequest& request, HttpBodySink& sink) = 0;
    // The machine's own proxy setting for the system's HTTP client (what
    // "netsh winhttp set proxy" writes), in the form of the user's
    // ProxyServer value ("host:port" or "http=host:port;..."); nothing when
    // it names a direct connection. PlatformError when it cannot be read.
    virtual std::optional<std::string> MachineProxy() = 0;
    // The current user's proxy configuration, values of any length.
    // PlatformError when it cannot be read.
    virtual UserProxyConfig UserProxy() = 0;
    // The proxy for this address by the automatic configuration: detected
    // (WPAD) when `detect`, else from the script at `scriptUrl`. A detection
    // that finds nothing gives `found` false; PlatformError when a script
    // cannot be fetched or run.
    virtual AutomaticProxy ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) = 0;
};
