#pragma once
#include <windows.h>

#include <string>

// The system's own text for an error code, as FormatMessage gives it.
std::string SystemMessage(DWORD code);

// Raises PlatformError with the system's text for the code.
[[noreturn]] void ThrowSystemError(DWORD code);
[[noreturn]] inline void ThrowLastError() { ThrowSystemError(GetLastError()); }

// Raises PlatformError saying what failed on which path, and the system's text.
[[noreturn]] void ThrowPathError(const std::string& what, const std::string& path, DWORD code);
