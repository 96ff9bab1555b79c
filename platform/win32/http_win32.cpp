#include "platform/win32/http_win32.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
constexpr DWORD PieceSize = static_cast<DWORD>(HttpPieceBytes);
// Each read asks for little: a read may wait until its buffer is full (Wine's
// does), and a slow line is to be seen as it goes. Asking first how much is
// there costs a round trip per read under Wine and halved the throughput.
constexpr DWORD ReadBytes = 8 * 1024;
// The reader stops taking bytes while this much waits for the caller.
constexpr std::size_t MaxQueuedBytes = 4 * 1024 * 1024;
// WinHTTP's own bound on a silent receive, a little behind the caller's, so
// that a reader the caller gave up on ends by itself.
constexpr unsigned ReaderStallMarginMs = 5000;
// How long a caller that gives up waits for the reader to notice: Windows
// breaks off a receive when its handle closes, Wine lets it run to its bound.
constexpr auto ReaderGoneWithin = std::chrono::milliseconds(300);

// WinHTTP's errors have their texts in winhttp.dll, not in the system's table.
std::string HttpMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                 FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                             nullptr);
    const std::unique_ptr<wchar_t, LocalFreeDeleter> held(buffer);
    std::string text;
    if (n != 0 && buffer != nullptr) text = Narrow(std::wstring_view(buffer, n));
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    if (text.empty()) text = "Błąd HTTP " + std::to_string(code);
    return text;
}

[[noreturn]] void ThrowHttpError() {
    const DWORD code = GetLastError();
    throw PlatformError(HttpMessage(code), code);
}

// The receive has a bound only for the stall; a timeout after the request
// went out means the server fell silent.
[[noreturn]] void ThrowReceiveError() {
    const DWORD code = GetLastError();
    if (code == ERROR_WINHTTP_TIMEOUT) throw HttpStalled(HttpMessage(code), code);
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
// What the reading thread hands to the caller's thread. Shared, so that a
// reader the caller stopped waiting for still has it until it ends.
struct Transfer {
    std::mutex lock;
    std::condition_variable changed;
    bool headersArrived = false;
    std::int64_t announced = 0;
    std::deque<std::vector<std::uint8_t>> pieces;
    std::size_t queuedBytes = 0;
    bool finished = false;
    std::exception_ptr error;
    bool stop = false;
    // The request handle, closed by whichever side takes it first: the
    // caller closes it to break off a receive in progress.
    std::atomic<HINTERNET> request{nullptr};

    void CloseRequest() {
        if (HINTERNET h = request.exchange(nullptr)) WinHttpCloseHandle(h);
    }
    bool Stopped() {
        std::lock_guard<std::mutex> guard(lock);
        return stop;
    }
};

std::int64_t AnnouncedLength(HINTERNET request) {
    const std::wstring length = QueryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    return length.empty() ? 0 : std::wcstoll(length.c_str(), nullptr, 10);
}

// Numbers become text through std::to_string: std::to_wstring would link
// the runtime's whole wide printf for three numbers.

// The reading thread: the request and the body, piece by piece, as soon as
// each has arrived.
void ReadTransfer(Transfer& t, const HttpGetRequest& request) {
    const Target target = Crack(Widen(request.url));
    std::wstring proxy = Widen(request.proxyHost);
    if (!proxy.empty() && request.proxyPort > 0) proxy += L":" + Widen(std::to_string(request.proxyPort));

    unique_hinternet session(WinHttpOpen(Widen(request.userAgent).c_str(),
                                         proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                         proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(),
                                         WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) ThrowHttpError();
    // Connect within the limit; once connected, wait as long as the server
    // keeps sending, and only the stall bound for a silent one.
    const int connect = static_cast<int>(request.connectTimeoutMs);
    int receive = static_cast<int>(request.readTimeoutMs);
    if (receive == 0 && request.stallTimeoutMs > 0)
        receive = static_cast<int>(request.stallTimeoutMs + ReaderStallMarginMs);
    if (!WinHttpSetTimeouts(session.get(), 0, connect, 0, receive)) ThrowHttpError();

    unique_hinternet connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
    if (!connection) ThrowHttpError();
    const HINTERNET get = WinHttpOpenRequest(connection.get(), L"GET", target.path.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             target.secure ? WINHTTP_FLAG_SECURE : 0);
    if (!get) ThrowHttpError();
    t.request.store(get);
    struct CloseAtEnd {
        Transfer& t;
        ~CloseAtEnd() { t.CloseRequest(); }
    } closeAtEnd{t};
    if (t.Stopped()) return;

    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(get, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects)) ThrowHttpError();
    const std::wstring headers = L"Accept: " + Widen(request.accept) + L"\r\n";
    if (!WinHttpSendRequest(get, headers.c_str(), static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        ThrowHttpError();
    if (!WinHttpReceiveResponse(get, nullptr)) ThrowReceiveError();

    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(get, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX))
        ThrowHttpError();
    if (status < 200 || status > 299) {
        const std::wstring line = QueryText(get, WINHTTP_QUERY_VERSION) + L" " + Widen(std::to_string(status)) + L" " +
                                  QueryText(get, WINHTTP_QUERY_STATUS_TEXT);
        throw PlatformError(Narrow(line), status);
    }
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.headersArrived = true;
        t.announced = AnnouncedLength(get);
    }
    t.changed.notify_all();

    std::vector<std::uint8_t> buffer(ReadBytes);
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(t.lock);
            t.changed.wait(guard, [&] { return t.stop || t.queuedBytes < MaxQueuedBytes; });
            if (t.stop) return;
        }
        DWORD got = 0;
        if (!WinHttpReadData(get, buffer.data(), ReadBytes, &got)) ThrowReceiveError();
        if (got == 0) return;
        // Small reads join into pieces of up to 64 KB; the caller is woken for
        // a full piece and otherwise takes what is there at its next tick.
        bool full = false;
        {
            std::lock_guard<std::mutex> guard(t.lock);
            for (DWORD done = 0; done < got;) {
                if (t.pieces.empty() || t.pieces.back().size() == PieceSize) {
                    t.pieces.emplace_back();
                    t.pieces.back().reserve(PieceSize);
                }
                auto& piece = t.pieces.back();
                const DWORD n = std::min<DWORD>(got - done, PieceSize - static_cast<DWORD>(piece.size()));
                piece.insert(piece.end(), buffer.begin() + done, buffer.begin() + done + n);
                done += n;
            }
            t.queuedBytes += got;
            full = t.queuedBytes >= PieceSize;
        }
        if (full) t.changed.notify_all();
    }
}

// Ends the reader on every way out of Get: told to stop, its receive broken
// off, and waited for briefly; one still inside the system's call is left to
// end by itself within its own bound, holding nothing of the caller's.
class ReaderThread {
public:
    ReaderThread(std::shared_ptr<Transfer> transfer, const HttpGetRequest& request) : t_(std::move(transfer)) {
        thread_ = std::thread([t = t_, request] {
            try {
                ReadTransfer(*t, request);
            } catch (...) {
                std::lock_guard<std::mutex> guard(t->lock);
                t->error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> guard(t->lock);
                t->finished = true;
            }
            t->changed.notify_all();
        });
    }
    ~ReaderThread() {
        {
            std::lock_guard<std::mutex> guard(t_->lock);
            t_->stop = true;
        }
        t_->changed.notify_all();
        t_->CloseRequest();
        std::unique_lock<std::mutex> guard(t_->lock);
        const bool ended = t_->changed.wait_for(guard, ReaderGoneWithin, [&] { return t_->finished; });
        guard.unlock();
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

private:
    std::shared_ptr<Transfer> t_;
    std::thread thread_;
};
}  // namespace

// The body is read on a thread of its own; this thread hands each piece to
// the sink as it comes and, while nothing comes, calls the sink's Waiting
// every quarter second, so that the caller's windows stay served and the
// stall bound is kept however the system's calls behave.
void Win32HttpClient::Get(const HttpGetRequest& request, HttpBodySink& sink) {
    using Clock = std::chrono::steady_clock;
    auto transfer = std::make_shared<Transfer>();
    ReaderThread reader(transfer, request);
    const auto tick = std::chrono::milliseconds(HttpWaitTickMs);
    const auto stall = std::chrono::milliseconds(request.stallTimeoutMs);
    auto lastArrival = Clock::now();
    bool begun = false, finished = false;
    std::int64_t count = 0, announced = 0;
    std::exception_ptr error;
    while (!finished) {
        std::deque<std::vector<std::uint8_t>> pieces;
        bool headers = false;
        {
            std::unique_lock<std::mutex> guard(transfer->lock);
            transfer->changed.wait_for(guard, tick, [&] {
                return transfer->queuedBytes >= PieceSize || transfer->finished ||
                       (transfer->headersArrived && !begun);
            });
            headers = transfer->headersArrived && !begun;
            announced = transfer->announced;
            pieces.swap(transfer->pieces);
            transfer->queuedBytes = 0;
            // Only once every piece is taken does the end count.
            finished = transfer->finished;
            error = transfer->error;
        }
        transfer->changed.notify_all();
        if (error) std::rethrow_exception(error);
        if (headers) {
            begun = true;
            lastArrival = Clock::now();
            sink.WorkBegin(announced);
        }
        for (const auto& piece : pieces) {
            count += static_cast<std::int64_t>(piece.size());
            sink.Work(piece.data(), piece.size(), count);
        }
        if (!pieces.empty()) {
            lastArrival = Clock::now();
        } else if (!headers && !finished) {
            if (request.stallTimeoutMs > 0 && Clock::now() - lastArrival >= stall)
                throw HttpStalled("Przez " + std::to_string(request.stallTimeoutMs / 1000) +
                                  " s nie nadeszły żadne dane.");
            sink.Waiting();
        }
    }
    if (announced > 0 && count < announced)
        throw PlatformError("Połączenie zostało przerwane po odebraniu " + std::to_string(count) + " z " +
                            std::to_string(announced) + " bajtów.");
}

std::optional<std::string> Win32HttpClient::MachineProxy() {
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetDefaultProxyConfiguration(&info)) ThrowHttpError();
    struct Release {
        WINHTTP_PROXY_INFO& info;
        ~Release() {
            if (info.lpszProxy) GlobalFree(info.lpszProxy);
            if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
        }
    } release{info};
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || !info.lpszProxy || !*info.lpszProxy)
        return std::nullopt;
    return Narrow(info.lpszProxy);
}

namespace {
// Strings the system allocated for a proxy setting, freed on every way out.
struct GlobalText {
    LPWSTR text = nullptr;
    ~GlobalText() {
        if (text) GlobalFree(text);
    }
    std::optional<std::string> Value() const {
        if (!text) return std::nullopt;
        return Narrow(text);
    }
};

// A detected or scripted configuration fetches its script within this.
constexpr int AutomaticProxyTimeoutMs = 10'000;
}  // namespace

namespace {
// A value of the user's Internet Settings, of any length; nothing when the
// key or value is missing or is not text.
std::optional<std::wstring> InternetSetting(const wchar_t* name) {
    unique_hkey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                      KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    for (;;) {
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
        std::vector<BYTE> data(bytes + sizeof(wchar_t), 0);
        DWORD got = bytes;
        const LSTATUS read = RegQueryValueExW(key.get(), name, nullptr, &type, data.data(), &got);
        if (read == ERROR_MORE_DATA) continue;  // it grew in between
        if (read != ERROR_SUCCESS) return std::nullopt;
        if (type == REG_DWORD && got == sizeof(DWORD)) {
            DWORD value = 0;
            std::memcpy(&value, data.data(), sizeof value);
            return Widen(std::to_string(value));
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        return std::wstring(reinterpret_cast<const wchar_t*>(data.data()));
    }
}
}  // namespace

// The strings come allocated to their length: a long list of proxies or
// bypass entries is read whole. A proxy switched on only in the values
// ProxyEnable and ProxyServer (as a script or a policy's preference writes
// them, without the connection's settings) counts too: Windows' own
// applications read them.
UserProxyConfig Win32HttpClient::UserProxy() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG raw{};
    const BOOL ok = WinHttpGetIEProxyConfigForCurrentUser(&raw);
    const DWORD code = GetLastError();
    GlobalText script{raw.lpszAutoConfigUrl}, proxy{raw.lpszProxy}, bypass{raw.lpszProxyBypass};
    if (!ok) throw PlatformError(HttpMessage(code), code);
    UserProxyConfig config;
    config.autoDetect = raw.fAutoDetect != FALSE;
    config.autoConfigUrl = script.Value().value_or("");
    config.proxy = proxy.Value();
    config.bypass = bypass.Value().value_or("");
    if (!config.proxy) {
        const std::optional<std::wstring> enable = InternetSetting(L"ProxyEnable");
        if (enable && *enable != L"0") {
            config.proxy = Narrow(InternetSetting(L"ProxyServer").value_or(L""));
            if (config.bypass.empty()) config.bypass = Narrow(InternetSetting(L"ProxyOverride").value_or(L""));
        }
    }
    return config;
}

AutomaticProxy Win32HttpClient::ProxyForUrl(const std::string& url, bool detect, const std::string& scriptUrl) {
    unique_hinternet session(
        WinHttpOpen(L"Ustawnik", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) ThrowHttpError();
    constexpr int bound = AutomaticProxyTimeoutMs;
    if (!WinHttpSetTimeouts(session.get(), bound, bound, bound, bound)) ThrowHttpError();
    const std::wstring script = Widen(scriptUrl);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (detect) {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script.c_str();
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    const BOOL ok = WinHttpGetProxyForUrl(session.get(), Widen(url).c_str(), &options, &info);
    const DWORD code = GetLastError();
    GlobalText proxy{info.lpszProxy}, bypass{info.lpszProxyBypass};
    if (!ok) {
        if (detect && code == ERROR_WINHTTP_AUTODETECTION_FAILED) return AutomaticProxy{};
        throw PlatformError(HttpMessage(code), code);
    }
    AutomaticProxy answer;
    answer.found = true;
    const std::optional<std::string> named = proxy.Value();
    if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && named && !named->empty()) answer.proxy = named;
    return answer;
}
