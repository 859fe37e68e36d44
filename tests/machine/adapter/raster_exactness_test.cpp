// The rasterizers against plain reference versions that check every pixel on
// its own: the same midpoint rules, walked step by step with 128-bit
// decisions, and a fill that keeps a visited flag per pixel. Many seeded
// random cases, clipped and not, must give the same pixels and counts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "machine/adapter/raster.h"
#include "support/canvas.h"

namespace kaleidra::testing {
namespace {

long referenceBox(Canvas& c, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    long written = 0;
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) written += c.put(x, y, colour);
    }
    return written;
}

__extension__ typedef __int128 Wide;

long referenceEllipse(Canvas& c, int cx, int cy, int rx, int ry, std::uint8_t colour) {
    if (rx == 0 || ry == 0) return referenceSegment(c, cx - rx, cy - ry, cx + rx, cy + ry, colour);
    long written = 0;
    auto mirrored = [&](long x, long y) {
        written += c.put(cx + x, cy + y, colour);
        if (x != 0) written += c.put(cx - x, cy + y, colour);
        if (y != 0) written += c.put(cx + x, cy - y, colour);
        if (x != 0 && y != 0) written += c.put(cx - x, cy - y, colour);
    };
    const Wide rx2 = static_cast<Wide>(rx) * rx, ry2 = static_cast<Wide>(ry) * ry;
    long x = 0, y = ry;
    Wide d = 4 * ry2 - 4 * rx2 * ry + rx2;
    while (ry2 * x < rx2 * y) {
        mirrored(x, y);
        if (d < 0) {
            d += 4 * ry2 * (2 * x + 3);
        } else {
            d += 4 * ry2 * (2 * x + 3) + 4 * rx2 * (2 - 2 * y);
            --y;
        }
        ++x;
    }
    d = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0) {
        mirrored(x, y);
        if (y == 0) {
            for (long tail = x + 1; tail <= rx; ++tail) mirrored(tail, 0);
        }
        if (d > 0) {
            d += 4 * rx2 * (3 - 2 * y);
        } else {
            d += 4 * ry2 * (2 * x + 2) + 4 * rx2 * (3 - 2 * y);
            ++x;
        }
        --y;
    }
    return written;
}

long referenceFill(Canvas& c, int x, int y, std::uint8_t paint, std::uint8_t border) {
    auto index = [&](int px, int py) { return static_cast<std::size_t>(py) * c.width + px; };
    if (x < 0 || y < 0 || x >= c.width || y >= c.height || c.pixels[index(x, y)] == border)
        return 0;
    std::vector<bool> visited(c.pixels.size(), false);
    std::vector<std::pair<int, int>> pending{{x, y}};
    visited[index(x, y)] = true;
    long written = 0;
    while (!pending.empty()) {
        const auto [px, py] = pending.back();
        pending.pop_back();
        c.pixels[index(px, py)] = paint;
        ++written;
        for (const auto& [nx, ny] :
             {std::pair{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}}) {
            if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) continue;
            const std::size_t i = index(nx, ny);
            if (visited[i] || c.pixels[i] == border) continue;
            visited[i] = true;
            pending.emplace_back(nx, ny);
        }
    }
    return written;
}

// Sizes that put the word-at-a-time scans on and off their eight-pixel steps.
constexpr std::pair<int, int> kCanvasSizes[] = {{320, 200}, {37, 23}, {640, 480}, {9, 5}};
constexpr std::pair<int, int> kFillSizes[] = {{160, 100}, {37, 23}, {9, 5}};

TEST(RasterExactness, SegmentsAndBoxesMatchThePlainWalk) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        for (const auto& [w, h] : kCanvasSizes) {
            std::uniform_int_distribution<int> coordinate(-2 * w, 3 * w);
            std::uniform_int_distribution<int> nearby(-3, w + 3);
            for (int trial = 0; trial < 400; ++trial) {
                // Half of the segments near the canvas, so that most are partly on it.
                auto pick = [&] { return trial % 2 ? coordinate(random) : nearby(random); };
                const int x1 = pick(), y1 = pick(), x2 = pick(), y2 = pick();
                const auto colour = static_cast<std::uint8_t>(trial % 255 + 1);
                Canvas fast(w, h), reference(w, h);
                const bool box = trial % 3 == 0;
                const long written = box ? rasterFilledBox(fast.surface(), x1, y1, x2, y2, colour)
                                         : rasterSegment(fast.surface(), x1, y1, x2, y2, colour);
                const long expected = box ? referenceBox(reference, x1, y1, x2, y2, colour)
                                          : referenceSegment(reference, x1, y1, x2, y2, colour);
                ASSERT_EQ(fast.pixels, reference.pixels)
                    << "seed " << seed << (box ? " box " : " segment ") << x1 << "," << y1 << " - "
                    << x2 << "," << y2 << " on " << w << "x" << h;
                ASSERT_EQ(written, expected) << "seed " << seed << " trial " << trial;
            }
        }
    }
}

TEST(RasterExactness, EllipsesMatchTheWideDecisionWalk) {
    for (const unsigned seed : {11u, 12u}) {
        std::mt19937 random(seed);
        for (const auto& [w, h] : kCanvasSizes) {
            std::uniform_int_distribution<int> centre(-w / 2, w + w / 2);
            for (int trial = 0; trial < 300; ++trial) {
                // Mostly small radii as the effects draw them, some far past the canvas.
                const int limit = trial % 10 == 0 ? 20000 : trial % 2 ? 3 : 2 * w;
                std::uniform_int_distribution<int> radius(0, limit);
                const int cx = centre(random), cy = centre(random) * h / w;
                const int rx = radius(random), ry = trial % 4 == 0 ? rx : radius(random);
                Canvas fast(w, h), reference(w, h);
                const long written = rasterEllipse(fast.surface(), cx, cy, rx, ry, 9);
                const long expected = referenceEllipse(reference, cx, cy, rx, ry, 9);
                ASSERT_EQ(fast.pixels, reference.pixels)
                    << "seed " << seed << " ellipse " << cx << "," << cy << " " << rx << "x" << ry;
                ASSERT_EQ(written, expected) << "seed " << seed << " trial " << trial;
            }
        }
    }
}

// Small ellipses take their own path: every radius pair on it and just past
// it, at every position from wholly off the canvas over each edge to wholly
// on it.
TEST(RasterExactness, SmallEllipsesMatchAtEveryPositionNearTheEdges) {
    constexpr int kLargestRadius = 10;
    for (const auto& [w, h] : {std::pair{23, 17}, std::pair{9, 5}}) {
        for (int rx = 1; rx <= kLargestRadius; ++rx) {
            for (int ry = 1; ry <= kLargestRadius; ++ry) {
                for (int cy = -ry - 1; cy <= h + ry; ++cy) {
                    for (int cx = -rx - 1; cx <= w + rx; ++cx) {
                        Canvas fast(w, h), reference(w, h);
                        const long written = rasterEllipse(fast.surface(), cx, cy, rx, ry, 5);
                        const long expected = referenceEllipse(reference, cx, cy, rx, ry, 5);
                        ASSERT_EQ(fast.pixels, reference.pixels)
                            << "ellipse " << cx << "," << cy << " " << rx << "x" << ry << " on "
                            << w << "x" << h;
                        ASSERT_EQ(written, expected)
                            << "ellipse " << cx << "," << cy << " " << rx << "x" << ry;
                    }
                }
            }
        }
    }
}

// Large ellipses partly off the surface jump over the steps on rows above and
// below it, in either part of the walk, and stop where both columns have left
// it: centres stepped across every edge, round and flat radii, some reaching
// far past the surface, with both parts wholly off its rows or only one.
TEST(RasterExactness, ClippedLargeEllipsesMatchAcrossTheEdges) {
    constexpr std::pair<int, int> kRadii[] = {
        {9, 9},     {40, 40},    {101, 101},  {141, 141},   {142, 142},  {180, 180},
        {60, 13},   {13, 60},    {250, 37},   {37, 250},    {9, 1000},   {1000, 9},
        {700, 650}, {3000, 200}, {200, 3000}, {9000, 8500}, {20000, 600}};
    for (const auto& [w, h] : {std::pair{320, 200}, std::pair{37, 23}}) {
        for (const auto& [rx, ry] : kRadii) {
            for (int cy = -ry - 2; cy <= h + ry + 2; cy += std::max(1, (h + 2 * ry) / 23)) {
                for (int cx = -rx - 2; cx <= w + rx + 2; cx += std::max(1, (w + 2 * rx) / 29)) {
                    Canvas fast(w, h), reference(w, h);
                    const long written = rasterEllipse(fast.surface(), cx, cy, rx, ry, 7);
                    const long expected = referenceEllipse(reference, cx, cy, rx, ry, 7);
                    ASSERT_EQ(fast.pixels, reference.pixels)
                        << "ellipse " << cx << "," << cy << " " << rx << "x" << ry;
                    ASSERT_EQ(written, expected)
                        << "ellipse " << cx << "," << cy << " " << rx << "x" << ry;
                }
            }
        }
    }
}

// Random scenes of ellipses, segments and scattered pixels, filled from
// random seeds with paint equal to, or other than, the border colour, and
// with the paint already present inside.
TEST(RasterExactness, FillsMatchTheVisitedFlagFill) {
    for (const unsigned seed : {21u, 22u, 23u}) {
        std::mt19937 random(seed);
        for (const auto& [w, h] : kFillSizes) {
            for (int trial = 0; trial < 40; ++trial) {
                Canvas scene(w, h);
                std::uniform_int_distribution<int> x(0, w - 1), y(0, h - 1), colour(0, 3);
                const int shapes = trial % 5 == 0 ? 0 : 1 + trial % 12;
                for (int i = 0; i < shapes; ++i) {
                    const auto ink = static_cast<std::uint8_t>(colour(random));
                    rasterEllipse(scene.surface(), x(random), y(random), x(random) / 2,
                                  y(random) / 2, ink);
                    rasterSegment(scene.surface(), x(random), y(random), x(random), y(random), ink);
                }
                for (int i = 0; i < w * h / 20; ++i)
                    scene.put(x(random), y(random), static_cast<std::uint8_t>(colour(random)));
                const auto border = static_cast<std::uint8_t>(colour(random));
                const auto paint =
                    trial % 3 == 0 ? border : static_cast<std::uint8_t>(colour(random));
                const int sx = x(random), sy = y(random);
                Canvas fast = scene, reference = scene;
                FloodFiller filler;
                const long written = filler.fill(fast.surface(), sx, sy, paint, border);
                const long expected = referenceFill(reference, sx, sy, paint, border);
                ASSERT_EQ(fast.pixels, reference.pixels)
                    << "seed " << seed << " trial " << trial << " fill at " << sx << "," << sy
                    << " paint " << int(paint) << " border " << int(border) << " on " << w << "x"
                    << h;
                ASSERT_EQ(written, expected) << "seed " << seed << " trial " << trial;
                // The filler keeps its lists between calls: a second fill on the result agrees too.
                EXPECT_EQ(filler.fill(fast.surface(), sx, sy, border, paint),
                          referenceFill(reference, sx, sy, border, paint));
                ASSERT_EQ(fast.pixels, reference.pixels) << "seed " << seed << " refill " << trial;
            }
        }
    }
}

}  // namespace
}  // namespace kaleidra::testing
