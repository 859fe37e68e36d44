// The window redraws only the part of its picture that shows what changed:
// that part, scaled into the picture of the frame before, must leave exactly
// the picture a whole new scaling gives, whether the picture is enlarged by
// whole or uneven factors or shrunk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "render/image.h"

namespace kaleidra {
namespace {

Image randomImage(int width, int height, std::mt19937& random) {
    Image image;
    image.resize(width, height);
    for (auto& word : image.pixels) word = 0xFF000000u | (random() & 0xFFFFFF);
    return image;
}

Image scaledWhole(const Image& source, int width, int height) {
    Image scaled;
    scaled.resize(width, height);
    scaleNearest(source, scaled.rows(), {0, 0, width, height});
    return scaled;
}

TEST(ImageScale, RedrawingTheChangedPartGivesTheWholeNewPicture) {
    const struct {
        int sourceWidth, sourceHeight, width, height;
    } sizes[] = {{320, 200, 1280, 960},
                 {720, 400, 900, 675},
                 {720, 400, 500, 375},
                 {13, 7, 29, 31},
                 {640, 350, 640, 480}};
    std::mt19937 random(2024);
    for (const auto& size : sizes) {
        for (int trial = 0; trial < 8; ++trial) {
            const Image before = randomImage(size.sourceWidth, size.sourceHeight, random);
            Image after = before;
            // A box of new pixels somewhere, one pixel wide at the least.
            const int x = static_cast<int>(random() % size.sourceWidth);
            const int y = static_cast<int>(random() % size.sourceHeight);
            const int boxWidth = 1 + static_cast<int>(random() % (size.sourceWidth - x));
            const int boxHeight = 1 + static_cast<int>(random() % (size.sourceHeight - y));
            for (int row = y; row < y + boxHeight; ++row) {
                for (int column = x; column < x + boxWidth; ++column)
                    after.pixels[row * after.width + column] ^= 0x00FFFFFF;
            }
            const PixelArea changed = changedArea(before, after);
            ASSERT_EQ(changed, (PixelArea{x, y, boxWidth, boxHeight}));

            Image shown = scaledWhole(before, size.width, size.height);
            const PixelArea part =
                scaledArea(changed, {after.width, after.height}, {size.width, size.height});
            scaleNearest(after, shown.rows(), part);
            const Image expected = scaledWhole(after, size.width, size.height);
            const auto differs =
                std::mismatch(shown.pixels.begin(), shown.pixels.end(), expected.pixels.begin());
            const auto at = differs.first - shown.pixels.begin();
            ASSERT_TRUE(differs.first == shown.pixels.end())
                << size.sourceWidth << "x" << size.sourceHeight << " to " << size.width << "x"
                << size.height << ", box " << x << "," << y << " " << boxWidth << "x" << boxHeight
                << ": first difference at " << at % size.width << "," << at / size.width;
        }
    }
}

// Changes far apart are areas of their own; near ones, one area.
TEST(ImageScale, ChangedAreasPerBandOfRows) {
    std::mt19937 random(11);
    const Image before = randomImage(100, 100, random);
    Image after = before;
    const auto change = [&](int x, int y) { after.pixels[y * 100 + x] ^= 0x00FFFFFF; };
    change(10, 2);   // a title
    change(40, 5);   // ... the same band, 2 rows under it
    change(70, 90);  // a cursor far below
    const std::vector<PixelArea> areas = changedAreas(before, after, 16);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (PixelArea{10, 2, 31, 4}));
    EXPECT_EQ(areas[1], (PixelArea{70, 90, 1, 1}));
    EXPECT_EQ(changedAreas(before, after, 100).size(), 1u);
    EXPECT_TRUE(changedAreas(before, before, 16).empty());
    EXPECT_EQ(changedArea(before, after), (PixelArea{10, 2, 61, 89}));
}

TEST(ImageScale, SamePicturesHaveNoChangedArea) {
    std::mt19937 random(7);
    const Image image = randomImage(9, 4, random);
    EXPECT_TRUE(changedArea(image, image).empty());
    EXPECT_TRUE(scaledArea({}, {9, 4}, {18, 8}).empty());
}

TEST(ImageScale, EachTargetPixelShowsTheSourcePixelItMapsTo) {
    std::mt19937 random(3);
    const Image source = randomImage(7, 5, random);
    for (const int width : {3, 7, 16}) {
        const Image scaled = scaledWhole(source, width, 11);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(scaled.at(x, y), source.at(x * 7 / width, y * 5 / 11)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kaleidra
