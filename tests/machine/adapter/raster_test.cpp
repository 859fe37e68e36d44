// The rasterizers: exact boxes, segments that clip to the same pixels as an
// unclipped walk, closed ellipses with the right extents, and fills bounded
// by the border colour and the screen edges.

#include "machine/adapter/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "support/canvas.h"

namespace kaleidra::testing {
namespace {

// The coordinates reach well past the 320 by 200 canvas on all sides, so the trials can mix
// segments that miss it, cross it or lie inside it. The fixed seed repeats the same 3000 segments
// on every run, so a failure can be reproduced from its trial.
TEST(RasterSegment, ClippedSegmentsMatchTheUnclippedWalk) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> coordinate(-700, 1000);
    for (int trial = 0; trial < 3000; ++trial) {
        const int x1 = coordinate(random), y1 = coordinate(random);
        const int x2 = coordinate(random), y2 = coordinate(random);
        Canvas fast(320, 200), reference(320, 200);
        const long written = rasterSegment(fast.surface(), x1, y1, x2, y2, 7);
        referenceSegment(reference, x1, y1, x2, y2, 7);
        ASSERT_EQ(fast.pixels, reference.pixels)
            << "segment " << x1 << "," << y1 << " - " << x2 << "," << y2;
        // On a blank canvas the returned count equals the number of pixels of colour 7 only if no
        // pixel is written twice and none beyond the edges is counted.
        ASSERT_EQ(written, reference.count(7));
    }
}

TEST(RasterSegment, EndPointsIncludedAndSinglePoint) {
    Canvas canvas(10, 10);
    EXPECT_EQ(rasterSegment(canvas.surface(), 2, 3, 2, 3, 1), 1);
    EXPECT_EQ(canvas.at(2, 3), 1);
    // Both ends count, so nine steps along the diagonal paint ten pixels.
    EXPECT_EQ(rasterSegment(canvas.surface(), 0, 9, 9, 0, 2), 10);
    EXPECT_EQ(canvas.at(0, 9), 2);
    EXPECT_EQ(canvas.at(9, 0), 2);
}

// Every octant, every length up to a few blocks of the walk's lanes, slopes
// from flat to diagonal, starting inside, on an edge and off the canvas.
TEST(RasterSegment, EveryOctantLengthAndSlopeMatchesTheReference) {
    struct Start {
        int x, y;
    };
    constexpr Start kStarts[] = {{30, 20}, {0, 0}, {59, 39}, {-7, 18}, {25, -9}, {66, 44}};
    for (const Start start : kStarts) {
        for (int length = 0; length <= 40; ++length) {
            // At length 0 this list holds 0, 1 and -1. The -1 is skipped, and the rise of 1 makes
            // the nominal minor axis the longer one, which gives a one-step segment along the
            // other axis.
            for (const int rise : {0, 1, length / 3, length / 2, length - 1, length}) {
                if (rise < 0) continue;
                for (int octant = 0; octant < 8; ++octant) {
                    // Bit 0 of the octant flips the long axis, bit 1 the short one, and bit 2
                    // swaps the two. Octant 5 with length 6 and rise 2 gives major -6, minor 2 and
                    // steep, so the segment ends at x + 2, y - 6.
                    const int major = octant & 1 ? -length : length;
                    const int minor = octant & 2 ? -rise : rise;
                    const bool steep = octant & 4;
                    const int x2 = start.x + (steep ? minor : major);
                    const int y2 = start.y + (steep ? major : minor);
                    Canvas fast(60, 40), reference(60, 40);
                    const long written = rasterSegment(fast.surface(), start.x, start.y, x2, y2, 3);
                    const long expected = referenceSegment(reference, start.x, start.y, x2, y2, 3);
                    ASSERT_EQ(fast.pixels, reference.pixels)
                        << start.x << "," << start.y << " - " << x2 << "," << y2;
                    ASSERT_EQ(written, expected);
                }
            }
        }
    }
}

// Ends far beyond the 16-bit range: the walk starts a billion steps in and
// its terms no longer fit 32 bits. Each column (row, when steep) holds the
// reference's pixel.
TEST(RasterSegment, SegmentsOfABillionStepsClipToTheReferencePixels) {
    struct Case {
        // The expected pixels are computed in 64 bits because the products below reach about
        // 2.8e18 in the first case. That still fits a signed 64-bit integer.
        long long x1, y1, x2, y2;
    };
    constexpr Case kCases[] = {{-1'000'000'000, -700'000'000, 1'000'000'000, 700'000'000},
                               {1'000'000'000, 5, -1'000'000'000, 40},
                               {30, 1'000'000'000, 10, -1'000'000'000}};
    for (const Case& c : kCases) {
        Canvas fast(64, 48);
        const long written =
            rasterSegment(fast.surface(), static_cast<int>(c.x1), static_cast<int>(c.y1),
                          static_cast<int>(c.x2), static_cast<int>(c.y2), 5);
        const bool steep = std::llabs(c.y2 - c.y1) > std::llabs(c.x2 - c.x1);
        const long long major1 = steep ? c.y1 : c.x1, major2 = steep ? c.y2 : c.x2;
        const long long minor1 = steep ? c.x1 : c.y1, minor2 = steep ? c.x2 : c.y2;
        const long long length = std::llabs(major2 - major1), rise = std::llabs(minor2 - minor1);
        const int majorSign = major2 >= major1 ? 1 : -1, minorSign = minor2 >= minor1 ? 1 : -1;
        Canvas reference(64, 48);
        long expected = 0;
        for (int m = 0; m < (steep ? 48 : 64); ++m) {
            // Walking a billion steps one by one would be too slow, so each column or row of the
            // canvas is turned straight into its step number i along the long axis.
            const long long i = majorSign * (m - major1);
            // This is i * rise / length rounded to the nearest whole number, with halves going
            // away from the starting point. In the first case column 10 is step 1,000,000,010, the
            // quotient is 700,000,007, and n is 7. In the second case column 0 falls on an exact
            // half: 17.5 becomes 18, so n is 23.
            const long long n = minor1 + minorSign * ((2 * i * rise + length) / (2 * length));
            expected += steep ? reference.put(n, m, 5) : reference.put(m, n, 5);
        }
        // Without this check, two blank canvases would match and the case would pass without
        // testing anything.
        ASSERT_GT(expected, 0) << "the case should cross the canvas";
        EXPECT_EQ(fast.pixels, reference.pixels) << c.x1 << "," << c.y1;
        EXPECT_EQ(written, expected);
    }
}

TEST(RasterFilledBox, FillsExactlyTheSpannedPixelsInAnyCornerOrder) {
    Canvas canvas(20, 10);
    // The first corner is the lower right one. Columns 5 to 9 and rows 3 to 7 both include their
    // ends, so 5 by 5 pixels are painted.
    EXPECT_EQ(rasterFilledBox(canvas.surface(), 9, 7, 5, 3, 4), 25);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(canvas.at(x, y), (x >= 5 && x <= 9 && y >= 3 && y <= 7) ? 4 : 0)
                << x << "," << y;
        }
    }
    EXPECT_EQ(rasterFilledBox(canvas.surface(), 18, 8, 40, 40, 5), 4);  // clipped to 18-19 x 8-9
    EXPECT_EQ(rasterFilledBox(canvas.surface(), 30, 0, 40, 5, 5), 0);
}

TEST(RasterEllipse, ExtentsFollowTheRadii) {
    // A zero radius is a valid input: 0 by 0 is a single point, and 0 by 6 or 9 by 0 collapses to
    // a line. The largest case still fits, since 200 plus or minus 150 stays on the canvas.
    const struct {
        int rx, ry;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {3, 7}, {40, 1}, {0, 6}, {9, 0}, {150, 125}};
    for (const auto& c : cases) {
        Canvas canvas(400, 400);
        rasterEllipse(canvas.surface(), 200, 200, c.rx, c.ry, 1);
        // The starting values lie outside the canvas, so an ellipse that paints nothing fails all
        // four comparisons.
        int minX = 999, maxX = -1, minY = 999, maxY = -1;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (canvas.at(x, y))
                    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                    maxY = std::max(maxY, y);
            }
        }
        EXPECT_EQ(minX, 200 - c.rx) << c.rx << "x" << c.ry;
        EXPECT_EQ(maxX, 200 + c.rx) << c.rx << "x" << c.ry;
        EXPECT_EQ(minY, 200 - c.ry) << c.rx << "x" << c.ry;
        EXPECT_EQ(maxY, 200 + c.ry) << c.rx << "x" << c.ry;
    }
}

TEST(RasterEllipse, OutlineIsClosedSoAFillStaysInside) {
    for (int r = 1; r <= 120; ++r) {
        // The second and third heights are 5/6 and 35/48 of r, rounded to nearest: r = 120 gives
        // 100 and 88. At r = 1 both are still 1, so the ellipse never flattens to a line through
        // the seed.
        for (const int ry : {r, (r * 5 + 3) / 6, (r * 35 + 24) / 48}) {
            Canvas canvas(300, 300);
            rasterEllipse(canvas.surface(), 150, 150, r, ry, 1);
            FloodFiller filler;
            filler.fill(canvas.surface(), 150, 150, 2, 1);
            ASSERT_EQ(canvas.at(0, 0), 0) << "fill leaked out of " << r << "x" << ry;
            ASSERT_EQ(canvas.at(150, 150), 2) << r;
        }
    }
}

TEST(RasterFill, WholeScreenAndBorderBounded) {
    Canvas canvas(640, 480);
    FloodFiller filler;
    // Paint and border are both colour 3, but the blank canvas holds none of it, so only the
    // screen edges stop the fill.
    EXPECT_EQ(filler.fill(canvas.surface(), 320, 240, 3, 3), 640L * 480);
    EXPECT_EQ(canvas.count(3), 640L * 480);

    // A box outline of colour 5 keeps a fill of another colour in, even when
    // the inside already holds the paint colour in places.
    Canvas boxed(50, 50);
    // The outline runs along 10 and 30 on both axes, which leaves 11 to 29 inside, or 19 by 19
    // pixels.
    for (int i = 10; i <= 30; ++i) {
        boxed.pixels[10 * 50 + i] = boxed.pixels[30 * 50 + i] = 5;
        boxed.pixels[i * 50 + 10] = boxed.pixels[i * 50 + 30] = 5;
    }
    // This pixel already has the paint colour. It must neither stop the fill nor be left out of
    // the returned count.
    boxed.pixels[20 * 50 + 20] = 6;
    EXPECT_EQ(filler.fill(boxed.surface(), 15, 15, 6, 5), 19L * 19);
    EXPECT_EQ(boxed.count(6), 19L * 19);
    EXPECT_EQ(boxed.at(5, 5), 0);

    // A seed on the border colour paints nothing.
    EXPECT_EQ(filler.fill(boxed.surface(), 10, 10, 6, 5), 0);
}

TEST(RasterFill, ScreenEdgesBoundARegionOpenToThem) {
    Canvas canvas(100, 60);
    rasterSegment(canvas.surface(), 50, 0, 50, 59, 1);  // splits the screen in two
    FloodFiller filler;
    // The line takes column 50, so the left region is columns 0 to 49 over 60 rows.
    EXPECT_EQ(filler.fill(canvas.surface(), 10, 10, 2, 1), 50L * 60);
    EXPECT_EQ(canvas.at(75, 30), 0);
}

}  // namespace
}  // namespace kaleidra::testing
