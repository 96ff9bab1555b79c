#pragma once
#include <windows.h>

#include <vector>

#include "platform/win32/unique_handle.h"

// The program's own access token, opened for `access`.
unique_token OwnToken(DWORD access);

// The security identifier of the account the program runs as, its bytes.
std::vector<BYTE> ProcessUserSid();
