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
};
