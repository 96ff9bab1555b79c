#pragma once
#include <string>

// Whether the folder belongs to an account the program trusts with what the
// folder holds: the administrators, SYSTEM, or the account it runs as.
// PlatformError with the system's text when its owner cannot be read.
bool OwnedByTrustedAccount(const std::string& path);

// Makes the folder the administrators' own (its owner, and the protected
// access list `access` in SDDL); with `removeContents`, everything in it
// goes too: files of every attribute, folders, and links as links, never
// what they point to. PlatformError naming what could not be taken or removed.
void TakeOverFolder(const std::string& path, const wchar_t* access, bool removeContents);
