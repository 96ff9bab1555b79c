#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

// Writes `bytes` as `target` whole, for folders that several computers write
// at once (a share of reports, an output folder): through a new temporary
// file beside it, named after the target, this computer and a random part
// (TARGET.COMPUTER-RANDOM.tmp: two runs, even of one process id on two
// machines, never share one), made new so that nothing planted under its name
// is written through, then renamed over the target; a target held open by a
// reader is waited for up to 2 s. This computer's temporary files of the
// target left over an hour ago by a killed run go first (and those an older
// version named by process id alone); another run's are never touched.
// PlatformError when the file cannot be written; nothing half-written is left.
void WriteWholeFile(Platform& platform, const std::string& target, const std::string& bytes, std::int64_t nowUtc);
