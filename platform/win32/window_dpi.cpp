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

unsigned DpiOfDpiChanged(WPARAM wp) {
    const unsigned dpi = LOWORD(wp);  // the same in both directions
    return dpi != 0 ? dpi : DesignDpi;
}

void ApplySuggestedRect(HWND window, LPARAM lp) {
    const auto* r = reinterpret_cast<const RECT*>(lp);
    if (!r) return;
    SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

unique_gdiobj CreateFontForDpi(LOGFONTW design, unsigned dpi) {
    design.lfHeight = ScaleForDpi(design.lfHeight, dpi);
    design.lfWidth = ScaleForDpi(design.lfWidth, dpi);
    return unique_gdiobj(CreateFontIndirectW(&design));
}

HICON LoadIconForDpi(HINSTANCE instance, int id, int designSize, unsigned dpi) {
    const int size = ScaleForDpi(designSize, dpi);
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}
