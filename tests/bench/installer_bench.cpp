// Times the installer's two long operations on the real platform layer. Not a
// test: scripts/bench-installer.sh runs it beside curl.
//   installer_bench.exe download URL PROXY_PORT RUNS   the body into memory, as the program keeps it
//   installer_bench.exe find FOLDER RUNS               the search for the installer over a folder tree
// Prints one line per run: "<what> <milliseconds> [bytes]".
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "platform/win32/http_win32.h"
#include "platform/win32/text.h"
#include "app/win32/win32_platform.h"

namespace {
struct Body final : HttpBodySink {
    void WorkBegin(std::int64_t announced) override { bytes.reserve(static_cast<std::size_t>(announced)); }
    void Work(const std::uint8_t* piece, std::size_t size, std::int64_t) override {
        bytes.insert(bytes.end(), piece, piece + size);
    }
    std::vector<std::uint8_t> bytes;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 && argc != 4) {
        std::fputs("usage: installer_bench download URL PROXY_PORT RUNS | find FOLDER RUNS\n", stderr);
        return 2;
    }
    const std::wstring what = argv[1];
    if (what == L"download" && argc == 5) {
        Win32HttpClient client;
        HttpGetRequest request;
        request.url = Narrow(argv[2]);
        request.accept = "text/html, */*";
        request.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
        request.proxyHost = "127.0.0.1";
        request.proxyPort = _wtoi(argv[3]);
        request.connectTimeoutMs = 5000;
        for (int i = 0; i < _wtoi(argv[4]); ++i) {
            Body body;
            const auto start = std::chrono::steady_clock::now();
            client.Get(request, body);
            std::printf("download %.1f %zu\n", Since(start), body.bytes.size());
        }
        return 0;
    }
    if (what == L"find" && argc == 4) {
        Win32Platform win32;
        TfrmMain form(win32.platform());
        std::string folder = Narrow(argv[2]);
        if (folder.back() != '\\') folder += '\\';
        for (int i = 0; i < _wtoi(argv[3]); ++i) {
            std::string found;
            const auto start = std::chrono::steady_clock::now();
            form.Installer().FindInstaller(folder, found);
            std::printf("find %.1f %s\n", Since(start), found.empty() ? "-" : found.c_str());
        }
        return 0;
    }
    std::fputs("usage: installer_bench download URL PROXY_PORT RUNS | find FOLDER RUNS\n", stderr);
    return 2;
}
