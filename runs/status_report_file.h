#pragma once
#include <string>

#include "platform/platform.h"

// Where -STATUS=PATH writes: PATH itself when it ends with ".json" (any
// letter case), otherwise COMPUTER.json in the folder PATH, which must exist
// (PlatformError saying so when it does not or cannot be reached, or when the
// computer's name is empty: unknown).
std::string StatusReportFile(Platform& platform, const std::string& path, const std::string& computer);

// Writes the report to `target` whole (WriteWholeFile: a temporary file of
// this computer and a random part beside it, renamed over the old report).
// PlatformError when it cannot be written; nothing half-written is left.
void WriteStatusReport(Platform& platform, const std::string& target, const std::string& json);
