#pragma once
#include "platform/http.h"

// The system's own HTTP client (WinHTTP).
class Win32HttpClient final : public HttpClient {
public:
    void Get(const HttpGetRequest& request, HttpBodySink& sink) override;
    // WinHttpGetDefaultProxyConfiguration: the documented way to what
    // "netsh winhttp set proxy" wrote, rather than its registry value,
    // whose layout is not.
    std::optional<std::string> MachineProxy() override;
    // WinHttpGetIEProxyConfigForCurrentUser: the user's settings, or the
    // machine's where a policy makes them per machine.
    UserProxyConfig UserProxy() override;
    // WinHttpGetProxyForUrl, on a session of its own.
    AutomaticProxy ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) override;
};
