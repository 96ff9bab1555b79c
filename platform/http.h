#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One GET as the download asks for it.
struct HttpGetRequest {
    std::string url;  // http://host[:port]/path
    std::string accept;
    std::string userAgent;
    std::string proxyHost;  // empty: straight to the server
    int proxyPort = 0;      // 0: the client's default port for the proxy
    unsigned connectTimeoutMs = 0;
    unsigned readTimeoutMs = 0;  // 0: no limit
};

// Receives the body as it arrives.
class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // Once, before the body: its announced length, 0 when none was announced.
    virtual void WorkBegin(std::int64_t announced) = 0;
    // After every piece, with the running count of the body's bytes.
    virtual void Work(const std::uint8_t* piece, std::size_t size, std::int64_t count) = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Redirects are not followed. PlatformError when there is no connection,
    // for every status but 2xx (its status line as the text), and for a body
    // that ends before its announced length.
    virtual void Get(const HttpGetRequest& request, HttpBodySink& sink) = 0;
};
