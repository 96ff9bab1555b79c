#include "app/win32/folder_chooser.h"

#include <shlobj.h>

#include <memory>

#include "platform/win32/unique_handle.h"

namespace {
int CALLBACK SelectStart(HWND dialog, UINT message, LPARAM, LPARAM start) {
    const auto* folder = reinterpret_cast<const wchar_t*>(start);
    if (message == BFFM_INITIALIZED && folder && *folder)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}
}  // namespace

std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& prompt, const std::wstring& start) {
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = prompt.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = SelectStart;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    const std::unique_ptr<ITEMIDLIST, CoTaskMemDeleter> chosen(SHBrowseForFolderW(&info));
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
    return std::wstring(path);
}
