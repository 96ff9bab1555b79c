// Times the first exchange against a database server through the real
// platform layer, as the scan and the window ask it: the 2.5 client's request
// alone (what was asked before the generation and login requests), each of
// the two newer requests alone, and all three side by side on connections of
// their own. The kinds take turns, so noise falls on all of them alike.
// Prints each kind's median and spread, in milliseconds. Not a test:
//   wine64 server_answer_bench.exe ADDRESS [ROUNDS]      (100 rounds unless given)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/server_answer.h"
#include "common/wire_handshake.h"
#include "platform/win32/scan_network_win32.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Kind {
    const char* name;
    std::vector<const std::vector<std::uint8_t>*> requests;
    std::vector<double> ms;
    std::string lastEnds;
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: server_answer_bench ADDRESS [ROUNDS]\n", stderr);
        return 2;
    }
    const std::wstring wide = argv[1];
    const std::string host(wide.begin(), wide.end());
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 100;
    std::vector<Kind> kinds = {
        {"legacy-only", {&wire::LegacyConnectRequest()}, {}, {}},
        {"generation", {&wire::GenerationConnectRequest()}, {}, {}},
        {"legacy-login", {&wire::LegacyLoginConnectRequest()}, {}, {}},
        {"all-three",
         {&wire::LegacyConnectRequest(), &wire::GenerationConnectRequest(), &wire::LegacyLoginConnectRequest()},
         {},
         {}},
    };
    Win32ScanNetwork network;
    const std::atomic<bool> never{false};
    for (int round = 0; round < rounds; ++round) {
        for (Kind& kind : kinds) {
            std::vector<TcpExchange> exchanges;
            for (const auto* request : kind.requests) exchanges.push_back({host, 3050, *request});
            const auto start = Clock::now();
            const std::vector<TcpReply> replies = network.ExchangeTcp(
                exchanges, wire::AnswerCapacity, wire::IsWholeOrForeign, ServerAnswerMilliseconds, never);
            kind.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            kind.lastEnds.clear();
            for (const TcpReply& r : replies) kind.lastEnds += std::to_string(static_cast<int>(r.end));
        }
    }
    for (const Kind& kind : kinds) {
        std::printf("%-13s median %.2f ms  (10%% %.2f, 90%% %.2f; %d rounds; reply ends %s)\n", kind.name,
                    Percentile(kind.ms, 0.5), Percentile(kind.ms, 0.1), Percentile(kind.ms, 0.9), rounds,
                    kind.lastEnds.c_str());
    }
    return 0;
}
