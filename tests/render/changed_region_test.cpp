// A region holds every pixel added to it in at most kMostAreas areas, and
// joins only what is worth joining.

#include "render/changed_region.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kaleidra {
namespace {

// Random areas go into a region while a plain grid of flags records the same pixels, and the
// region is then checked against the grid.
TEST(ChangedRegion, HoldsEveryPixelAdded) {
    // The seed differs on each run, so it is printed and traced to let a failing sequence be
    // repeated.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("ChangedRegion seed %u\n", seed);
    std::mt19937 random(seed);
    constexpr int kWidth = 100, kHeight = 80;
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        ChangedRegion region;
        std::vector<char> added(kWidth * kHeight, 0);
        const int count = below(40);
        for (int i = 0; i < count; ++i) {
            const int x = below(kWidth), y = below(kHeight);
            // Mostly small areas, as changes are; empty ones add nothing.
            const bool small = below(4) != 0;
            // Sizes are cut to the space right of and below the corner, which keeps the grid
            // writes in bounds: at x = 98 a small width is 0 to 2, a large one 1 or 2.
            const PixelArea area{
                x, y, small ? below(std::min(4, kWidth - x) + 1) : below(kWidth - x) + 1,
                small ? below(std::min(4, kHeight - y) + 1) : below(kHeight - y) + 1};
            region.add(area);
            for (int row = area.y; row < area.y + area.height; ++row) {
                for (int column = area.x; column < area.x + area.width; ++column)
                    added[static_cast<std::size_t>(row * kWidth + column)] = 1;
            }
        }
        // Adding a whole region to an empty one must keep the same guarantees as adding its areas
        // singly.
        ChangedRegion copy;
        copy.add(region);
        for (const ChangedRegion* r : {&region, &copy}) {
            ASSERT_LE(r->areas().size(), ChangedRegion::kMostAreas);
            for (const PixelArea& area : r->areas()) ASSERT_FALSE(area.empty());
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    // Only missing pixels fail, since a joined area may also cover pixels nobody
                    // added.
                    if (added[static_cast<std::size_t>(y * kWidth + x)]) {
                        ASSERT_TRUE(r->contains(x, y)) << x << "," << y << " round " << round;
                    }
                }
            }
        }
    }
}

TEST(ChangedRegion, JoinsNeighboursNotStrangers) {
    ChangedRegion rows;
    for (int y = 0; y < 16; ++y) rows.add({8, y, 100, 1});
    EXPECT_EQ(rows.areas(), (std::vector<PixelArea>{{8, 0, 100, 16}}));
    ChangedRegion apart;
    apart.add({0, 0, 9, 16});
    // One box around both would span 709 x 396 pixels for only 288 changed ones.
    apart.add({700, 380, 9, 16});
    EXPECT_EQ(apart.areas().size(), 2u);
    // This area covers both earlier ones, so it must replace them.
    apart.add({0, 0, 720, 400});
    EXPECT_EQ(apart.areas(), (std::vector<PixelArea>{{0, 0, 720, 400}}));
    apart.add(PixelArea{});
    EXPECT_EQ(apart.areas().size(), 1u);
}

}  // namespace
}  // namespace kaleidra
