#pragma once
#include <optional>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "platform/platform_view.h"
#include "report/status_report.h"



// The report's account of a diagnosis: its verdict, findings, the box it
// would show and the facts it went by.
void DescribeDiagnosis(const Diagnosis& diagnosis, StatusReport& report);

// One diagnosis pass as the window's first: the folder from the registry,
// Firebird chosen. It is given only a view of the platform through which
// nothing can be changed.
// `network`, when given, asks the server on the port in its protocol (it
// sends the protocol's first request, which changes nothing).
Diagnosis DiagnoseWithoutChanges(PlatformView view, ScanNetwork* network = nullptr);

// The report's file in the folder that -STATUS=PATH names (any PATH that does
// not end with ".json"): COMPUTERNAME.json.
std::string StatusReportTarget(const std::string& folder, const std::string& computer);
