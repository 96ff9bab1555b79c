#pragma once
#include <windows.h>

#include <optional>
#include <string>

// The system's folder chooser with a prompt, opened on `start` when that is a
// folder; the chosen folder, or nothing when the user cancels.
std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& prompt, const std::wstring& start);
