#include "platform/win32/library_loader_win32.h"

#include <float.h>
#include <windows.h>

#include <cstdint>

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

LibraryLoadOutcome Win32LibraryLoader::TryLoad(const std::string& name) {
    HMODULE loaded = nullptr;
    {
        const FloatingPointControlGuard keep;
        loaded = LoadLibraryW(Widen(name).c_str());
    }
    unique_hmodule library(loaded);
    return library ? LibraryLoadOutcome::Loaded : LibraryLoadOutcome::Failed;
}
