#include "platform/win32/program_waits_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

ProgramExit Win32ProgramWaits::StartAndWait(const std::string& file, const std::string& parameters,
                                            std::uint32_t timeoutMs) {
    const std::wstring f = Widen(file), p = Widen(parameters);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = f.c_str();
    info.lpParameters = p.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) ThrowLastError();
    const unique_process process(info.hProcess);
    // Started through something that is not a process of its own: nothing to wait for.
    if (!process) return ProgramExit{};
    if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) return ProgramExit{};
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) ThrowLastError();
    return ProgramExit{true, code};
}
