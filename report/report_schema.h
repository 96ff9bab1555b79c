#pragma once

// The newest schema of the status report this program writes and reads
// whole; the fleet's reader reads what it knows of a newer one.
inline constexpr int CurrentReportSchema = 2;
