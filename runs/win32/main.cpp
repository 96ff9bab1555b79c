#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runs/command_line.h"
#include "runs/program_run.h"
#include "app/uMain.h"
#include "app/win32/library_search.h"
#include "app/win32/main_window.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"
#include "app/win32/win32_platform.h"

// The library's own reaction to an exception nobody caught writes its type
// out by name, which links a whole C++ name demangler into the program (a
// twentieth of it). The runs without a window set their own reaction; this
// one ends the process as the library's would, without the name.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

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
std::vector<std::string> CommandLineArguments() { return SplitCommandLine(Narrow(GetCommandLineW())); }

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
    const RunMode mode = ParseCommandLine(arguments).mode;
    const bool unattended = Unattended(mode);
    if (unattended) SilenceTheSystemsBoxes();
    // The fleet summary only reads and writes files: it starts no COM (whose
    // libraries cost a start a noticeable part of its time).
    std::optional<ComApartment> com;
    if (mode != RunMode::Summary) com.emplace();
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
