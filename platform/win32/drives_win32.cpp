#include "platform/win32/drives_win32.h"

#include <windows.h>

#include "platform/win32/system_error.h"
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

FolderEntry EntryOf(const WIN32_FIND_DATAW& data) {
    FolderEntry entry{Narrow(data.cFileName), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // 100 ns steps since 1601; zero is a time the file system never set.
    constexpr std::uint64_t From1601To1970 = 116444736000000000ULL;
    if (ticks > From1601To1970) entry.lastWriteUtc = static_cast<std::int64_t>((ticks - From1601To1970) / 10000000ULL);
    return entry;
}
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
        if (!visit(EntryOf(data))) return;
    } while (FindNextFileW(find.get(), &data));
}

void Win32Drives::ListEntries(const std::string& wildcard, const std::function<bool(const FolderEntry&)>& visit) {
    NoCriticalErrorBoxes quiet;
    WIN32_FIND_DATAW data{};
    unique_find find(FindFirstFileW(Widen(wildcard).c_str(), &data));
    if (!find) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return;
        ThrowSystemError(error);
    }
    for (;;) {
        if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) && !visit(EntryOf(data))) return;
        if (!FindNextFileW(find.get(), &data)) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_MORE_FILES) return;
            ThrowSystemError(error);
        }
    }
}
