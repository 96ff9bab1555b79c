#include "app/win32/library_search.h"

#include <windows.h>

#include <string>

namespace {
// The libraries the program imports late, as the build lists them. Not the
// common controls: the manifest has them loaded from the system's side-by-side
// store, and a load by full path here would bring the old version instead.
const wchar_t* const LateImports[] = {L"version.dll", L"winhttp.dll", L"bcrypt.dll", L"iphlpapi.dll",
                                      L"msimg32.dll"};

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
}  // namespace

void RestrictLibrarySearchToSystemFolder() {
    // Missing on a system without the loader update of 2011: looked up, so
    // the program still starts there.
    const auto restrict = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (restrict && restrict(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Without it: no current folder in the search, and the late imports
    // loaded now from the system folder by their full paths, so their later
    // loads by name find them already in the process. The altered search
    // looks for what each of them needs in the system folder too, not
    // beside the program first.
    SetDllDirectoryW(L"");
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    for (const wchar_t* name : LateImports)
        LoadLibraryExW((std::wstring(system, length) + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
