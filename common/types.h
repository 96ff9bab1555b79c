#pragma once
#include <cstdint>

enum TServerKind { skInterBase = 0, skFirebird = 1, skBoth = 2 };

// A colour as the window shows it; SystemWindowText follows the user's scheme.
struct TColor {
    enum class Kind { Rgb, SystemWindowText };
    Kind kind = Kind::SystemWindowText;
    std::uint8_t r = 0, g = 0, b = 0;

    static constexpr TColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return TColor{Kind::Rgb, r, g, b};
    }
    friend constexpr bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clRed = TColor::Rgb(255, 0, 0);
inline constexpr TColor clGreen = TColor::Rgb(0, 128, 0);
inline constexpr TColor clGray = TColor::Rgb(128, 128, 128);
inline constexpr TColor clWindowText = TColor{};
