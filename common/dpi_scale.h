#pragma once

// Windows are designed at 96 DPI; every pixel size and font height of a
// layout goes through this before it reaches a real window, so a 150 % or
// 200 % screen shows the same layout crisp instead of stretched.
inline constexpr unsigned DesignDpi = 96;

// Rounds half away from zero, as MulDiv does, so that a layout computed
// here and one computed by the system agree to the pixel.
constexpr int ScaleForDpi(int designPixels, unsigned dpi) {
    const long long scaled = static_cast<long long>(designPixels) * dpi;
    const long long half = DesignDpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / DesignDpi
                                        : -((-scaled + half) / DesignDpi));
}
