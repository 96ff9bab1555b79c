#include "platform/win32/http_win32.h"

#include <windows.h>
#include <winhttp.h>

#include <cwchar>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { WinHttpCloseHandle(h); }
};
using unique_hinternet = UniqueHandle<InternetHandleTraits>;

constexpr DWORD PieceSize = 256 * 1024;

// WinHTTP's errors have their texts in winhttp.dll, not in the system's table.
std::string HttpMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                 FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                             nullptr);
    std::string text;
    if (n != 0 && buffer != nullptr) {
        text = Narrow(std::wstring_view(buffer, n));
        LocalFree(buffer);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    if (text.empty()) text = "Błąd HTTP " + std::to_string(code);
    return text;
}

[[noreturn]] void ThrowHttpError() {
    const DWORD code = GetLastError();
    throw PlatformError(HttpMessage(code), code);
}

std::wstring QueryText(HINTERNET request, DWORD what) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return {};
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    return text.data();
}

struct Target {
    std::wstring host, path;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    bool secure = false;
};

Target Crack(const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) ThrowHttpError();
    Target t;
    t.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    t.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    t.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    t.port = parts.nPort;
    t.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return t;
}
}  // namespace

void Win32HttpClient::Get(const HttpGetRequest& request, HttpBodySink& sink) {
    const Target target = Crack(Widen(request.url));
    std::wstring proxy = Widen(request.proxyHost);
    if (!proxy.empty() && request.proxyPort > 0) proxy += L":" + std::to_wstring(request.proxyPort);

    unique_hinternet session(WinHttpOpen(Widen(request.userAgent).c_str(),
                                         proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                         proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(),
                                         WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) ThrowHttpError();
    // Connect within the limit; once connected, wait as long as the server needs.
    const int connect = static_cast<int>(request.connectTimeoutMs);
    const int read = request.readTimeoutMs == 0 ? 0 : static_cast<int>(request.readTimeoutMs);
    if (!WinHttpSetTimeouts(session.get(), 0, connect, 0, read)) ThrowHttpError();

    unique_hinternet connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
    if (!connection) ThrowHttpError();
    unique_hinternet get(WinHttpOpenRequest(connection.get(), L"GET", target.path.c_str(), nullptr,
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                            target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!get) ThrowHttpError();
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(get.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects))
        ThrowHttpError();
    const std::wstring headers = L"Accept: " + Widen(request.accept) + L"\r\n";
    if (!WinHttpSendRequest(get.get(), headers.c_str(), static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(get.get(), nullptr))
        ThrowHttpError();

    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(get.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        ThrowHttpError();
    if (status < 200 || status > 299) {
        const std::wstring line = QueryText(get.get(), WINHTTP_QUERY_VERSION) + L" " + std::to_wstring(status) +
                                  L" " + QueryText(get.get(), WINHTTP_QUERY_STATUS_TEXT);
        throw PlatformError(Narrow(line), status);
    }

    const std::wstring length = QueryText(get.get(), WINHTTP_QUERY_CONTENT_LENGTH);
    const std::int64_t announced = length.empty() ? 0 : std::wcstoll(length.c_str(), nullptr, 10);
    sink.WorkBegin(announced);
    std::vector<std::uint8_t> piece(PieceSize);
    std::int64_t count = 0;
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(get.get(), piece.data(), PieceSize, &got)) ThrowHttpError();
        if (got == 0) break;
        count += got;
        sink.Work(piece.data(), got, count);
    }
    if (announced > 0 && count < announced)
        throw PlatformError("Połączenie zostało przerwane po odebraniu " + std::to_string(count) + " z " +
                            std::to_string(announced) + " bajtów.");
}
