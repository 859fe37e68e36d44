// Sharp bilinear scaling: whole factors are plain nearest pixels, every
// source stroke comes out equally strong wherever it stands, only edges
// blend, and redrawing the part that shows a change gives what a whole
// redraw would.

#include "render/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
    const PixelSize sizes[] = {{1000, 700}, {640, 480}, {1280, 960}, {600, 333}};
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

}  // namespace
}  // namespace kaleidra
