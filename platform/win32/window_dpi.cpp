#include "platform/win32/window_dpi.h"

#include "common/dpi_scale.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn GetDpiForWindowEntry() {
    // Looked up at run time: the program must still start on Windows 7.
    static const auto entry = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return entry;
}

unsigned ScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen) return DesignDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : DesignDpi;
}

}  // namespace

unsigned DpiForWindow(HWND window) {
    if (auto entry = GetDpiForWindowEntry(); entry && window) {
        if (const UINT dpi = entry(window); dpi != 0) return dpi;
    }
    return ScreenDpi();
}

unsigned DpiForNewWindow() { return ScreenDpi(); }
