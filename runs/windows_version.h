#pragma once
#include <string>

#include "platform/platform.h"

// The Windows this runs on, for the report: its product name and release
// when the registry has them, and the version numbers the system gives
// ("Windows 10 Pro 22H2 (10.0.19045)"); the numbers alone otherwise. Never
// raises: what cannot be read is left out.
std::string WindowsVersionText(Platform& platform);
