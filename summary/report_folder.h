#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "summary/fleet_report.h"

// Larger than this, a file is no report of this program: it is listed, not read.
inline constexpr std::size_t MaxReportBytes = 1024 * 1024;

// Every "*.json" file directly in `folder` (not in its subfolders), in name
// order, each read and parsed; a file that cannot be read is a reading with
// its reason. PlatformError when the folder does not exist or cannot be
// reached.
std::vector<ReportReading> ReadReportFolder(Platform& platform, const std::string& folder);
