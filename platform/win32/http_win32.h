#pragma once
#include "platform/http.h"

// The system's own HTTP client (WinHTTP).
class Win32HttpClient final : public HttpClient {
public:
    void Get(const HttpGetRequest& request, HttpBodySink& sink) override;
};
