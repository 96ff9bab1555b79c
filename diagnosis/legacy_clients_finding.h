#pragma once
#include <optional>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"

// Whether the maker's applications (clients of Firebird 2.5) get into the
// local Firebird server, from what the server answered and what its
// firebird.conf says, and, when they do not, the one finding that names
// everything in their way and the exact lines to set.
std::optional<Finding> LegacyClientsFinding(const DiagnosisFacts& facts);

// The settings the finding and the action go by: the file's when it was
// read, else a default server's of that generation (3.0 when unknown).
fbconf::Settings SettingsForLegacyClients(const DiagnosisFacts& facts);

// The local server as the finding and the question name it: "Firebird 4.0".
// Its answer names the generation only once it took a protocol of 13 or
// later; a server that requires wire encryption is named by its executable's
// version instead, when that was read.
std::string LegacyClientsServerName(const DiagnosisFacts& facts);

// Whether the finding stands: the server's answer decides when it gave one,
// else the file (WireCrypt = Required, or no Legacy_Auth).
bool LegacyClientsLockedOut(const DiagnosisFacts& facts);
