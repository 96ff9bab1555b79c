// Times start-up to a visible window: each program is started in turn
// (alternating, so a busy moment costs both alike), the time from
// CreateProcess to its visible top-level window is taken, then it is closed.
// Not a test: run it by hand inside a prefix
//   wine64 startup_bench.exe ROUNDS "TITLE A" A.EXE "TITLE B" B.EXE ...
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
struct Program {
    std::wstring title, exe;
    std::vector<double> ms;
};

struct Found {
    DWORD process;
    const std::wstring* title;
    HWND window = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != found->process || !IsWindowVisible(window)) return TRUE;
    wchar_t text[256];
    GetWindowTextW(window, text, 256);
    if (*found->title != text) return TRUE;
    found->window = window;
    return FALSE;
}

// Milliseconds to the visible window, or a negative number when none came in 30 s.
double StartOnce(const Program& program) {
    std::wstring command = L"\"" + program.exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const auto begin = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return -1;
    Found found{started.dwProcessId, &program.title};
    double elapsed = -1;
    for (;;) {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&found));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        if (found.window) {
            elapsed = ms;
            break;
        }
        if (ms > 30000 || WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0) break;
        Sleep(1);
    }
    if (found.window) PostMessageW(found.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return elapsed;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: startup_bench ROUNDS TITLE EXE [TITLE EXE]...\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    std::vector<Program> programs;
    for (int i = 2; i + 1 < argc; i += 2) programs.push_back({argv[i], argv[i + 1], {}});
    for (int round = 0; round < rounds; ++round)
        for (auto& program : programs) {
            const double ms = StartOnce(program);
            if (ms < 0) {
                std::fwprintf(stderr, L"no visible window \"%ls\" of %ls\n", program.title.c_str(), program.exe.c_str());
                return 1;
            }
            program.ms.push_back(ms);
        }
    for (const auto& program : programs) {
        std::wstring all;
        for (double ms : program.ms) all += L" " + std::to_wstring(static_cast<int>(ms + 0.5));
        std::wprintf(L"%-40ls median %7.1f ms  (%ls )\n", program.exe.c_str(), Median(program.ms), all.c_str());
    }
    if (programs.size() > 1)
        std::wprintf(L"ratio of the first to the last: %.2f\n", Median(programs.front().ms) / Median(programs.back().ms));
    return 0;
}
