#include "platform/win32/drives_win32.h"

#include <windows.h>

#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
// An empty CD drive answers the search with a dialog unless told not to.
class NoCriticalErrorBoxes {
public:
    NoCriticalErrorBoxes() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~NoCriticalErrorBoxes() { SetErrorMode(previous_); }
    NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
    NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;

private:
    UINT previous_;
};
}  // namespace

unsigned Win32Drives::DriveType(const std::string& root) { return GetDriveTypeW(Widen(root).c_str()); }

std::optional<std::string> Win32Drives::FindFirstName(const std::string& pattern) {
    NoCriticalErrorBoxes quiet;
    WIN32_FIND_DATAW data{};
    unique_find find(FindFirstFileW(Widen(pattern).c_str(), &data));
    if (!find) return std::nullopt;
    return Narrow(data.cFileName);
}

void Win32Drives::VisitEntries(const std::string& wildcard,
                               const std::function<bool(const FolderEntry&)>& visit) {
    NoCriticalErrorBoxes quiet;
    WIN32_FIND_DATAW data{};
    unique_find find(FindFirstFileW(Widen(wildcard).c_str(), &data));
    if (!find) return;
    do {
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        if (!visit({Narrow(data.cFileName), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0})) return;
    } while (FindNextFileW(find.get(), &data));
}
