#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "report/report_reader.h"

// Larger than this, a file is no report of this program (they are 3 to 4 KB):
// it is listed, not read, and never opened when its listing says so.
inline constexpr std::size_t MaxReportBytes = 256 * 1024;

// Reports read at once from a share: each opening waits for the network, so
// a few in flight hide most of it without flooding the file server. From a
// local disk the work is the processors', and no more are read at once than
// there are processors: more threads would only queue for the same locks.
inline constexpr unsigned ReportsReadAtOnce = 8;

// Every "*.json" file directly in `folder` (not in its subfolders), in name
// order, each read and parsed, with its last write from the listing; a file
// that cannot be read is a reading with its reason (one held by another
// program for a moment is tried again a few times first). PlatformError when
// the folder does not exist, cannot be reached or cannot be listed to its
// end.
std::vector<ReportReading> ReadReportFolder(Platform& platform, const std::string& folder);

// The computers named in a list of expected ones: one a line, blanks around
// and empty lines ignored, UTF-8 (a byte order mark allowed). PlatformError
// when the file cannot be read or is over 1 MB.
std::vector<std::string> ReadExpectedComputers(Platform& platform, const std::string& file);
