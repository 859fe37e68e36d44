// Sharp scaling: whole factors are plain nearest pixels, every source stroke
// comes out equally strong wherever it stands, only edges blend; shrunk, by
// area, every source row and column shows and a one-pixel line stays
// visible; and redrawing the part that shows a change gives what a whole
// redraw would.

#include "render/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace kaleidra {
namespace {

Image scaledWhole(SharpScaler& scaler, const Image& source, PixelSize target) {
    Image out;
    out.resize(target.width, target.height);
    scaler.prepare({source.width, source.height}, target);
    scaler.scale(source, out.rows(), {0, 0, target.width, target.height});
    return out;
}

Image randomImage(std::mt19937& random, int width, int height) {
    const std::uint32_t colours[] = {0xFF000000u, 0xFFAAAAAAu, 0xFF00AAAAu, 0xFFFFFF55u};
    Image image;
    image.resize(width, height);
    for (std::uint32_t& pixel : image.pixels) pixel = colours[random() % 4];
    return image;
}

TEST(SharpScale, WholeFactorsAreNearestPixels) {
    std::mt19937 random(7);
    const Image source = randomImage(random, 320, 200);
    SharpScaler scaler;
    const Image sharp = scaledWhole(scaler, source, {1280, 800});
    Image nearest;
    nearest.resize(1280, 800);
    scaleNearest(source, nearest.rows(), {0, 0, 1280, 800});
    EXPECT_TRUE(sharp.pixels == nearest.pixels);
}

// A one-pixel white column on black, at every position of a 720-wide text
// screen drawn 1000 wide: its light adds up to the same everywhere (nearest
// pixels make it one or two pixels wide), and no target pixel mixes more
// than the line and the black beside it.
TEST(SharpScale, StrokesAreEvenAtAnyWidth) {
    SharpScaler scaler;
    double least = 1e9, most = 0;
    for (int column = 0; column < 720; ++column) {
        Image source;
        source.resize(720, 1);
        std::fill(source.pixels.begin(), source.pixels.end(), 0xFF000000u);
        source.pixels[static_cast<std::size_t>(column)] = 0xFFFFFFFFu;
        const Image out = scaledWhole(scaler, source, {1000, 1});
        double light = 0;
        for (const std::uint32_t pixel : out.pixels) {
            const int red = static_cast<int>((pixel >> 16) & 0xFF);
            ASSERT_EQ(pixel, 0xFF000000u | static_cast<std::uint32_t>(red) * 0x010101u);
            light += red / 255.0;
        }
        least = std::min(least, light);
        most = std::max(most, light);
    }
    EXPECT_NEAR(least, 1000.0 / 720, 0.02);
    EXPECT_NEAR(most, 1000.0 / 720, 0.02);
}

TEST(SharpScale, RedrawingTheChangedPartMatchesAWholeRedraw) {
    const unsigned seed = 16;
    std::mt19937 random(seed);
    // Enlarged, shrunk (a terminal's sizes among them), and one axis of each.
    const PixelSize sizes[] = {{1000, 700}, {640, 480}, {1280, 960}, {600, 333},
                               {544, 408},  {90, 50},   {1600, 380}, {700, 1000}};
    for (const PixelSize target : sizes) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(target.width) + "x" +
                     std::to_string(target.height));
        Image source = randomImage(random, 720, 400);
        SharpScaler scaler;
        Image shown = scaledWhole(scaler, source, target);
        for (int step = 0; step < 10; ++step) {
            const PixelArea change{
                static_cast<int>(random() % 700), static_cast<int>(random() % 390),
                static_cast<int>(random() % 20) + 1, static_cast<int>(random() % 10) + 1};
            for (int y = change.y; y < change.y + change.height; ++y) {
                for (int x = change.x; x < change.x + change.width; ++x)
                    source.pixels[static_cast<std::size_t>(y) * 720 + x] = 0xFFFF55FFu;
            }
            scaler.scale(source, shown.rows(), scaler.targetArea(change));
            SharpScaler fresh;
            ASSERT_TRUE(shown.pixels == scaledWhole(fresh, source, target).pixels) << step;
        }
    }
}

// A channel of the source enlarged as the definition says: each target
// pixel mixes the one or two source pixels it covers by the share of each,
// across and then down.
double enlargedChannel(const Image& source, PixelSize target, int x, int y, int shift) {
    const auto taps = [](int t, int from, int to) {
        const int first = static_cast<int>(std::int64_t{t} * from / to);
        const std::int64_t over = std::int64_t{t + 1} * from - std::int64_t{first + 1} * to;
        return std::pair{first, over > 0 ? static_cast<double>(over) / from : 0.0};
    };
    const auto [column, across] = taps(x, source.width, target.width);
    const auto [row, down] = taps(y, source.height, target.height);
    const auto at = [&](int dx, int dy) {
        const int sx = std::min(column + dx, source.width - 1);
        const int sy = std::min(row + dy, source.height - 1);
        return static_cast<double>((source.at(sx, sy) >> shift) & 0xFF);
    };
    const double upper = at(0, 0) * (1 - across) + at(1, 0) * across;
    const double lower = at(0, 1) * (1 - across) + at(1, 1) * across;
    return upper * (1 - down) + lower * down;
}

// Pictures like the menu's: long runs of one colour and rows alike (blank
// lines, the sides of boxes), which the scaler fills and scales once.
// Whole and by parts, every pixel is what the definition gives, to the
// rounding of each pass.
TEST(SharpScale, RunsAndAlikeRowsScaleAsEveryPixelWould) {
    std::mt19937 random(27);
    const std::uint32_t colours[] = {0xFF000000u, 0xFFAAAAAAu, 0xFF0000AAu, 0xFFFFFF55u};
    Image source;
    source.resize(720, 400);
    for (int y = 0; y < source.height; ++y) {
        std::uint32_t* row = source.rows().row(y);
        if (y > 0 && random() % 2 == 0) {
            std::copy(row - source.width, row, row);
            continue;
        }
        for (int x = 0; x < source.width;) {
            const int run = 1 + static_cast<int>(random() % 40);
            std::fill(row + x, row + std::min(x + run, source.width), colours[random() % 4]);
            x += run;
        }
    }
    const PixelSize sizes[] = {{1280, 960}, {1440, 1200}, {720, 400}, {1000, 733}, {721, 401}};
    for (const PixelSize target : sizes) {
        SCOPED_TRACE(std::to_string(target.width) + "x" + std::to_string(target.height));
        SharpScaler scaler;
        Image whole = scaledWhole(scaler, source, target);
        Image parts;
        parts.resize(target.width, target.height);
        const int halfWidth = target.width / 2, halfHeight = target.height / 3;
        for (const PixelArea part :
             {PixelArea{0, 0, halfWidth, halfHeight},
              PixelArea{halfWidth, 0, target.width - halfWidth, halfHeight},
              PixelArea{0, halfHeight, 7, target.height - halfHeight},
              PixelArea{7, halfHeight, target.width - 7, target.height - halfHeight}})
            scaler.scale(source, parts.rows(), part);
        ASSERT_TRUE(parts.pixels == whole.pixels);
        for (int y = 0; y < target.height; ++y) {
            for (int x = 0; x < target.width; ++x) {
                for (const int shift : {0, 8, 16}) {
                    const double expected = enlargedChannel(source, target, x, y, shift);
                    const auto got = static_cast<double>((whole.at(x, y) >> shift) & 0xFF);
                    ASSERT_NEAR(got, expected, 2.0) << "at " << x << "," << y;
                }
            }
        }
    }
}

// The light of a line one source pixel thin, across the target: the sum
// (in pixels' worth of full light) and the brightest pixel (0 to 1).
struct LineLight {
    double sum = 0;
    double brightest = 0;
};
LineLight lightOf(const Image& out) {
    LineLight light;
    for (const std::uint32_t pixel : out.pixels) {
        const double red = ((pixel >> 16) & 0xFF) / 255.0;
        light.sum += red;
        light.brightest = std::max(light.brightest, red);
    }
    return light;
}

// Each source column alone lit, then each row: shrunk by area it keeps its
// share of the light, and where the shrink is less than half (640 columns
// into a terminal's 544, 480 rows into 408) its brightest pixel keeps more
// than a third of it, wherever it stands.
TEST(SharpScale, ShrinkingKeepsEveryRowAndColumn) {
    const struct {
        int source, target;
    } axes[] = {{640, 544}, {720, 544}, {480, 408}, {400, 372}, {640, 320}, {720, 90}, {350, 59}};
    for (const auto& axis : axes) {
        SCOPED_TRACE(std::to_string(axis.source) + " to " + std::to_string(axis.target));
        const double ratio = static_cast<double>(axis.source) / axis.target;
        SharpScaler across, down;
        for (int line = 0; line < axis.source; ++line) {
            Image column, row;
            column.resize(axis.source, 1);
            row.resize(1, axis.source);
            std::fill(column.pixels.begin(), column.pixels.end(), 0xFF000000u);
            std::fill(row.pixels.begin(), row.pixels.end(), 0xFF000000u);
            column.pixels[static_cast<std::size_t>(line)] = 0xFFFFFFFFu;
            row.pixels[static_cast<std::size_t>(line)] = 0xFFFFFFFFu;
            for (const LineLight light : {lightOf(scaledWhole(across, column, {axis.target, 1})),
                                          lightOf(scaledWhole(down, row, {1, axis.target}))}) {
                ASSERT_GT(light.brightest, 0) << "line " << line;
                ASSERT_NEAR(light.sum, 1 / ratio, 2.0 / 255) << "line " << line;
                if (ratio <= 2) {
                    ASSERT_GT(light.brightest, 1 / (2 * ratio) - 0.01) << "line " << line;
                }
            }
        }
    }
}

// A picture of one colour stays that colour, and a thin ring of a spiral
// (a one-pixel line in both directions) stays visible on a terminal's
// 80x25 picture.
TEST(SharpScale, ShrunkPicturesKeepTheirColoursAndThinLines) {
    SharpScaler scaler;
    Image flat;
    flat.resize(640, 480);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 0xFF55AAFFu);
    for (const std::uint32_t pixel : scaledWhole(scaler, flat, {544, 408}).pixels)
        ASSERT_EQ(pixel, 0xFF55AAFFu);
    Image ring;
    ring.resize(640, 480);
    std::fill(ring.pixels.begin(), ring.pixels.end(), 0xFF000000u);
    for (int degree = 0; degree < 3600; ++degree) {
        const double angle = degree * 3.14159265358979 / 1800;
        const int x = 320 + static_cast<int>(std::lround(200 * std::cos(angle)));
        const int y = 240 + static_cast<int>(std::lround(200 * std::sin(angle)));
        ring.pixels[static_cast<std::size_t>(y) * 640 + x] = 0xFFFFFFFFu;
    }
    const Image small = scaledWhole(scaler, ring, {544, 408});
    // Along the ring's path the target is never dark: somewhere among the
    // pixels around each point of it, a third of the line's light at least.
    for (int degree = 0; degree < 3600; ++degree) {
        const double angle = degree * 3.14159265358979 / 1800;
        const int x = static_cast<int>((320 + 200 * std::cos(angle) + 0.5) * 544 / 640);
        const int y = static_cast<int>((240 + 200 * std::sin(angle) + 0.5) * 408 / 480);
        std::uint32_t brightest = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                brightest = std::max(brightest, (small.at(x + dx, y + dy) >> 16) & 0xFF);
        }
        ASSERT_GT(brightest, 85u) << "at " << degree / 10.0 << " degrees";
    }
}

}  // namespace
}  // namespace kaleidra
