// The entry point of every Win32-layer test program:
//   PROGRAM [gtest options] --fixtures=FOLDER --keepwarm=FILE
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/win32/win32_test_support.h"

namespace {
bool TakeOption(const std::wstring& argument, const std::wstring& name, std::wstring& value) {
    if (argument.rfind(name, 0) != 0) return false;
    value = argument.substr(name.size());
    return true;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    // msvcrt would turn every "\n" into "\r\n" for ctest's log.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A failing load or a crashing stand-in must end, not wait in a box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    testing::InitGoogleTest(&argc, argv);
    std::wstring fixtures, keepwarm;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (!TakeOption(argument, L"--fixtures=", fixtures) && !TakeOption(argument, L"--keepwarm=", keepwarm)) {
            std::fprintf(stderr, "unknown argument: %ls\n", argv[i]);
            return 2;
        }
    }
    win32test::SetFixturePaths(fixtures, keepwarm);
    return RUN_ALL_TESTS();
}
