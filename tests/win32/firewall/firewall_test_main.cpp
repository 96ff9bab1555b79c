// The entry point of the firewall tests:
//   PROGRAM [gtest options] --standin=DLL
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/win32/firewall/firewall_test_support.h"

int wmain(int argc, wchar_t** argv) {
    // msvcrt would turn every "\n" into "\r\n" for ctest's log.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    testing::InitGoogleTest(&argc, argv);
    const std::wstring option = L"--standin=";
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument.rfind(option, 0) != 0) {
            std::fprintf(stderr, "unknown argument: %ls\n", argv[i]);
            return 2;
        }
        firewalltest::SetStandinPath(argument.substr(option.size()));
    }

    // As in the program: the main thread holds a single-threaded apartment.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::fprintf(stderr, "CoInitializeEx failed\n");
        return 2;
    }
    firewalltest::RestoreFirewallServers();
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
