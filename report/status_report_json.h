#pragma once
#include <string>

#include "report/status_report.h"

// The report as UTF-8 JSON, two-space indented, ending with a line break;
// its fields in a fixed order, the first schema's under their old names.
std::string ToJson(const StatusReport& report);
