#include "platform/win32/library_loader_win32.h"

#include <float.h>
#include <windows.h>

#include <cstdint>

#include "platform/win32/library_search_order.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
#if defined(__x86_64__)
// Precision and infinity control do not exist for the SSE unit.
constexpr unsigned int RuntimeMask = _MCW_EM | _MCW_RC | _MCW_DN;
#else
constexpr unsigned int RuntimeMask = _MCW_EM | _MCW_RC | _MCW_PC | _MCW_IC;
#endif

// Some client libraries change the floating-point control words in their
// start-up; the program's own arithmetic must not notice. On x86_64 the
// runtime's _control87 covers only the SSE unit, while long double and some
// maths routines still use the x87 unit, so its word is kept by hand.
class FloatingPointControlGuard {
public:
    FloatingPointControlGuard() : runtimeWord_(_control87(0, 0)) {
#if defined(__x86_64__)
        __asm__ volatile("fnstcw %0" : "=m"(x87Word_));
#endif
    }
    ~FloatingPointControlGuard() {
        _control87(runtimeWord_, RuntimeMask);
#if defined(__x86_64__)
        __asm__ volatile("fldcw %0" : : "m"(x87Word_));
#endif
    }
    FloatingPointControlGuard(const FloatingPointControlGuard&) = delete;
    FloatingPointControlGuard& operator=(const FloatingPointControlGuard&) = delete;

private:
    unsigned int runtimeWord_;
    std::uint16_t x87Word_ = 0;
};
}  // namespace

LibraryLoadOutcome Win32LibraryLoader::TryLoadFromSystemFolder(const std::string& name) {
    unique_hmodule library;
    {
        const FloatingPointControlGuard keep;
        // Only the system folder, whatever the process's own search order
        // says: a library planted in the current folder or on PATH must never
        // run inside an elevated program.
        library.reset(LoadLibraryExW(Widen(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    }
    return library ? LibraryLoadOutcome::Loaded : LibraryLoadOutcome::Failed;
}

std::optional<std::string> Win32LibraryLoader::FoundFirstOutsideSystemFolder(const std::string& name) {
    const std::wstring wide = Widen(name);
    if (!IsBareName(wide)) return std::nullopt;
    const std::wstring inSystemFolder = SystemFolder() + L"\\" + wide;
    for (const std::wstring& candidate : UsualLibrarySearchOrder(wide)) {
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (CompareStringOrdinal(candidate.c_str(), -1, inSystemFolder.c_str(), -1, TRUE) == CSTR_EQUAL)
            return std::nullopt;
        return Narrow(candidate);
    }
    return std::nullopt;
}
