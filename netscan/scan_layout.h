#pragma once
#include <array>
#include <vector>

// The scan dialog's places, computed from its client size and DPI: designed
// at 96 DPI, every size scaled, anchors as rules on the size, so a DPI
// change recomputes it all.
enum class ScanControl : int { Label1, cbIP, btnOK, grid, pbScan, cbAllComp, cbDetails, btnStart, btnStop, Count };
inline constexpr std::size_t ScanControlCount = static_cast<std::size_t>(ScanControl::Count);

struct ScanRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScanRect&, const ScanRect&) = default;
};

struct ScanLayout {
    std::array<ScanRect, ScanControlCount> controls{};
    ScanRect Panel1, Panel2;  // drawn bevels, no windows
    ScanRect& operator[](ScanControl c) { return controls[static_cast<std::size_t>(c)]; }
    const ScanRect& operator[](ScanControl c) const { return controls[static_cast<std::size_t>(c)]; }
};

inline constexpr int ScanDialogWidth = 630;  // outer size at 96 DPI
inline constexpr int ScanDialogHeight = 341;

ScanLayout ComputeScanLayout(int clientWidth, int clientHeight, unsigned dpi, bool progressVisible);

// Widths for the shown columns that fill `width` in the proportions of their
// design widths, none narrower than its minimum (what its texts need): the
// others give up their surplus for it. Wider than `width` only when the
// minimums are.
std::vector<int> FillColumnWidths(const std::vector<int>& designWidths, const std::vector<int>& minimums, int width);
