#include <gtest/gtest.h>

#include <numeric>

#include "netscan/scan_layout.h"

namespace {
using enum ScanControl;

TEST(ScanLayout, DesignPlacesAtNinetySixDpi) {
    const ScanLayout l = ComputeScanLayout(622, 307, 96, true);
    EXPECT_EQ(l[btnStop], (ScanRect{528, 273, 85, 30}));
    EXPECT_EQ(l[btnStart], (ScanRect{434, 273, 87, 30}));
    EXPECT_EQ(l[btnOK], (ScanRect{504, 7, 109, 30}));
    EXPECT_EQ(l[cbIP].x, 93);
    EXPECT_EQ(l[pbScan], (ScanRect{0, 249, 622, 17}));
    EXPECT_EQ(l[grid], (ScanRect{0, 41, 622, 208}));
    // Without the bar the list reaches down to the bottom panel.
    EXPECT_EQ(ComputeScanLayout(622, 307, 96, false)[grid], (ScanRect{0, 41, 622, 225}));
}

TEST(ScanLayout, ScalesWithTheDpiAndKeepsTheAnchors) {
    const ScanLayout l = ComputeScanLayout(1244, 614, 192, true);
    EXPECT_EQ(l[btnStop], (ScanRect{1056, 546, 170, 60}));
    EXPECT_EQ(l[btnOK], (ScanRect{1008, 14, 218, 60}));
    const ScanLayout wide = ComputeScanLayout(900, 400, 96, true);
    EXPECT_EQ(wide[btnStop].x + wide[btnStop].width, 900 - 9);
    EXPECT_EQ(ComputeScanLayout(10, 10, 96, true)[grid].height, 0);  // never negative
}

TEST(ScanLayout, ColumnsFillTheWidthInTheirProportions) {
    for (const auto& [design, width] : {std::pair{std::vector<int>{81, 116, 147}, 600},
                                        std::pair{std::vector<int>{81, 116, 103, 89, 84, 147}, 617}}) {
        const auto widths = FillColumnWidths(design, {}, width);
        ASSERT_EQ(widths.size(), design.size());
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), width);
        EXPECT_LT(widths[0], widths[1]);
    }
    EXPECT_EQ(FillColumnWidths({}, {}, 100), std::vector<int>{});
}

TEST(ScanLayout, AColumnNeverNarrowerThanItsTexts) {
    const std::vector<int> design{81, 116, 103, 89, 84, 147};
    // The addresses need 100: the others give up their surplus.
    const auto widths = FillColumnWidths(design, {100, 40, 30, 30, 90, 30}, 590);
    EXPECT_EQ(widths[0], 100);
    EXPECT_GE(widths[4], 90);
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), 590);
    for (std::size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], 30);
    // Minimums wider than the list: each gets its minimum, the list scrolls.
    EXPECT_EQ(FillColumnWidths({1, 1}, {80, 90}, 100), (std::vector<int>{80, 90}));
}

}  // namespace
