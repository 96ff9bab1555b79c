#pragma once
#include <string>
#include <vector>

// The system folder (SysWOW64 for a 32-bit program on 64-bit Windows, as the
// file system redirects it), without a trailing backslash; empty when the
// system cannot say.
std::wstring SystemFolder();

// The paths a bare library name leads to in the loader's order before it was
// restricted (the program's folder, the system folders, the Windows folder,
// the current folder, then PATH); a path is given as it is.
std::vector<std::wstring> UsualLibrarySearchOrder(const std::wstring& name);

bool IsBareName(const std::wstring& name);
