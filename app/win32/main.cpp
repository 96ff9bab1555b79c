#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_run.h"
#include "app/uMain.h"
#include "app/win32/library_search.h"
#include "app/win32/main_window.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"
#include "app/win32/win32_platform.h"

namespace {
// COM for the main thread, single-threaded: the firewall objects and the
// folder chooser need it.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

// The arguments after the program's own name, as UTF-8.
std::vector<std::string> CommandLineArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreeDeleter> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 1; argv && i < count; ++i) arguments.push_back(Narrow(argv.get()[i]));
    return arguments;
}

int RunInteractive(TfrmMain& form, HINSTANCE instance, int showCommand) {
    MainWindow window(form);
    window.Create(instance);
    window.RunFormShow();
    // The rights check may have closed the window before it ever showed.
    if (!window.IsOpen()) return 0;
    window.Show(showCommand);
    return window.RunMessageLoop();
}

// Nobody answers a box in the unattended ways: the system's own boxes (no
// disc in a drive the search looks at, a crash's report) are turned off, and
// a run that cannot go on ends with 1 instead of waiting for ever.
void SilenceTheSystemsBoxes() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    std::set_terminate([] { TerminateProcess(GetCurrentProcess(), 1); });
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    RestrictLibrarySearchToSystemFolder();
    const std::vector<std::string> arguments = CommandLineArguments();
    const bool unattended = Unattended(ParseCommandLine(arguments).mode);
    if (unattended) SilenceTheSystemsBoxes();
    const ComApartment com;
    // Only a run that may show a window loads the common controls at all.
    if (!unattended) {
        const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
    }
    try {
        Win32Platform windows;
        return RunCommandLine(arguments, windows.platform(),
                              [&](TfrmMain& form) { return RunInteractive(form, instance, showCommand); });
    } catch (const std::exception& e) {
        // Nothing is left to carry on with: the window could not be made.
        if (!unattended)
            MessageBoxW(nullptr, Widen(e.what()).c_str(), Widen(ApplicationTitle).c_str(), MB_ICONERROR);
        return 1;
    } catch (...) {
        return 1;
    }
}
