// Every way of expanding graphics frames that this processor has, forced in
// turn, gives the palette's pixels: the modes of 16 colours and fewer (with a
// stray index of 16 or more among them, which those modes never make but the
// frame allows), 256 colours, rows with a pitch wider than the picture, and
// widths that leave pixels past the last whole block.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "machine/adapter/frame.h"
#include "render/frame_image.h"

namespace kaleidra {
namespace {

struct FrameCase {
    const char* name;
    int mode;
    int width, height;
    int colours;     // indices drawn from 0 .. colours-1
    int strayEvery;  // every n-th pixel an index of 16 or more; 0: none
    int extraPitch;  // words past each row
};

constexpr FrameCase kCases[] = {
    {"mode 12, 16 colours", 12, 640, 480, 16, 0, 0},
    {"mode 12, rows apart", 12, 640, 480, 16, 0, 7},
    {"mode 12, stray indices", 12, 640, 480, 16, 997, 0},
    {"mode 9, stray indices, rows apart", 9, 640, 350, 16, 61, 3},
    {"mode 1, 4 colours", 1, 320, 200, 4, 0, 0},
    {"mode 13, 256 colours", 13, 320, 200, 256, 0, 0},
    {"mode 13, rows apart", 13, 320, 200, 256, 0, 1},
    {"odd width, 16 colours", 12, 101, 3, 16, 0, 0},
    {"odd width, 16 colours, rows apart", 12, 37, 5, 16, 5, 2},
    {"odd width, 256 colours", 13, 71, 3, 256, 0, 0},
    {"odd width, 256 colours, rows apart", 13, 45, 4, 256, 0, 3},
    {"narrower than a block, 256 colours, rows apart", 13, 5, 4, 256, 0, 2},
};

constexpr FramePath kPaths[] = {FramePath::Generic, FramePath::Ssse3, FramePath::Avx2,
                                FramePath::Vbmi};

class FramePaths : public ::testing::Test {
protected:
    void TearDown() override { forceFramePath(initial_); }
    const FramePath initial_ = framePath();
};

TEST_F(FramePaths, EveryPathGivesThePalettesPixels) {
    std::mt19937 random(27);
    int pathsRun = 0;
    for (const FramePath path : kPaths) {
        if (!forceFramePath(path)) continue;
        ++pathsRun;
        ASSERT_EQ(framePath(), path);
        for (const FrameCase& c : kCases) {
            std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width) * c.height);
            for (std::size_t i = 0; i < indices.size(); ++i) {
                const bool stray = c.strayEvery > 0 && i % c.strayEvery == 0;
                indices[i] =
                    static_cast<std::uint8_t>(stray ? 16 + random() % 240 : random() % c.colours);
            }
            Frame frame;
            frame.mode = c.mode;
            frame.isText = false;
            frame.width = c.width;
            frame.height = c.height;
            frame.pixels = indices.data();
            for (Rgb& colour : frame.palette) {
                colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random())};
            }
            constexpr std::uint32_t kPadding = 0x00C0FFEE;
            const int pitch = c.width + c.extraPitch;
            std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * c.height, kPadding);
            renderFrame(frame, PixelRows{out.data(), c.width, c.height, pitch});
            int wrong = 0;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < pitch; ++x) {
                    const std::uint32_t expected =
                        x < c.width ? pixelWord(frame.palette[frame.pixel(x, y)]) : kPadding;
                    if (out[static_cast<std::size_t>(y) * pitch + x] != expected) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << framePathName(path) << ", " << c.name;
        }
    }
    EXPECT_GE(pathsRun, 1);
}

TEST_F(FramePaths, APathTheProcessorLacksIsRefused) {
    for (const FramePath path : kPaths) {
        const FramePath before = framePath();
        EXPECT_EQ(forceFramePath(path), processorHas(path));
        EXPECT_EQ(framePath(), processorHas(path) ? path : before);
    }
    EXPECT_TRUE(processorHas(FramePath::Generic));
}

}  // namespace
}  // namespace kaleidra
