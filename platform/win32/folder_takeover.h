#pragma once
#include "platform/protected_folder.h"

// The administrators' folders through the system's handles: entries opened
// relative to their folder's handle, never following a link.
class Win32FolderHandles final : public FolderHandles {
public:
    std::unique_ptr<HeldEntry> OpenParent(const std::string& folder) override;
};

// The access list of the administrators' folders, in SDDL: Administrators and
// SYSTEM may do everything, Users may read and list; protected, so nothing of
// the parent's list (ProgramData lets every user create files) is
// inherited. Files created inside inherit it.
inline constexpr const wchar_t* ProtectedFolderAccess = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BU)";
