#pragma once
#include <string>

#include "diagnosis/diagnosis.h"
#include "platform/files.h"
#include "server/uInfo.h"

// The firebird.conf of the server in `folder` (the registry's root folder),
// read when the folder holds a server of 3.0 or later (firebird.exe with
// its version): its settings with the version's defaults for what is
// commented out. Nothing is read for a 2.x server.
FirebirdConfFacts ReadFirebirdConf(FileReader& files, ServerReader& servers, const std::string& folder);
