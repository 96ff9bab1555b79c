// The main window's layout: the 96-DPI design scaled to the window's DPI.
#include "app/win32/main_layout.h"

#include <gtest/gtest.h>

#include "common/dpi_scale.h"

namespace {
TEST(DpiScale, RoundsHalfAwayFromZeroAsTheSystemDoes) {
    struct Case {
        int design;
        unsigned dpi;
        int scaled;
    } cases[] = {
        {13, 96, 13}, {13, 120, 16}, {13, 144, 20}, {13, 192, 26}, {569, 144, 854}, {577, 144, 866},
        {25, 144, 38}, {-13, 144, -20}, {0, 144, 0}, {1, 72, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.design) + " at " + std::to_string(c.dpi));
        EXPECT_EQ(ScaleForDpi(c.design, c.dpi), c.scaled);
    }
}

// Client sizes that the same outer window gives at each DPI.
TEST(MainLayout, EveryControlOfAFixedSizeIsScaledWithTheDpi) {
    for (unsigned dpi : {120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        const MainLayout design = ComputeMainLayout(553, 539, DesignDpi);
        const MainLayout scaled =
            ComputeMainLayout(ScaleForDpi(553, dpi), ScaleForDpi(539, dpi), dpi);
        for (std::size_t i = 0; i < MainControlCount; ++i) {
            SCOPED_TRACE(i);
            const LayoutRect& a = design.controls[i];
            const LayoutRect& b = scaled.controls[i];
            // Sizes made of several rounded parts may be off by a pixel or two.
            EXPECT_NEAR(b.width, ScaleForDpi(a.width, dpi), 2);
            EXPECT_NEAR(b.height, ScaleForDpi(a.height, dpi), 2);
            EXPECT_NEAR(b.x, ScaleForDpi(a.x, dpi), 2);
            EXPECT_NEAR(b.y, ScaleForDpi(a.y, dpi), 2);
        }
    }
}

TEST(MainLayout, BandsKeepTheirDesignHeightsAndGroupBox3TakesTheRest) {
    const MainLayout at = ComputeMainLayout(830, 809, 144);
    EXPECT_EQ(at.Panel1.height, 206);  // 137 * 1.5, rounded
    EXPECT_EQ(at[MainControl::GroupBox1].height, 102);
    EXPECT_EQ(at[MainControl::gbZapora].height, 102);
    EXPECT_EQ(at[MainControl::GroupBox2].height, 72);
    EXPECT_EQ(at.Panel2.height, 77);
    EXPECT_EQ(at[MainControl::GroupBox3].y, 206 + 102);
    EXPECT_EQ(at[MainControl::GroupBox3].bottom(), 809 - 77 - 72 - 102);
}

TEST(MainLayout, AnchoredControlsKeepToTheRightEdge) {
    const MainLayout narrow = ComputeMainLayout(830, 809, 144);
    const MainLayout wide = ComputeMainLayout(930, 809, 144);
    for (MainControl c : {MainControl::btnFind, MainControl::btnPort, MainControl::btnCopy, MainControl::Button1,
                          MainControl::edPathBrowse}) {
        EXPECT_EQ(wide[c].x - narrow[c].x, 100);
        EXPECT_EQ(wide[c].width, narrow[c].width);
    }
    EXPECT_EQ(wide[MainControl::btnZatwierdz].width - narrow[MainControl::btnZatwierdz].width, 100);
}
}  // namespace
