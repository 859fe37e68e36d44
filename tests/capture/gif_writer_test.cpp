// The GIF writer's contract, read back by giflib.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "capture/gif_file.h"
#include "render/image.h"
#include "support/gif_playback.h"

namespace kaleidra::testing {
namespace {

// Two small images go through the writer, and what plays back from its bytes is compared with
// pixels worked out here. Each image is compressed, then added as a frame with its delay and
// transparent index, and the pending bytes are taken before the next one. Finishing comes last and
// leaves bytes of its own to take. A second test checks that bad sizes, colour tables and index
// counts are refused, as are calls after the end.
const std::vector<Rgb> kGlobal = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
const std::vector<Rgb> kLocal = {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40},
                                 {50, 50, 50}, {60, 60, 60}, {70, 70, 70}, {80, 80, 80}};

// The process id in the name keeps test processes running at once apart. The stream is a
// temporary, closed at the end of its statement, so the whole file is on disk before it is played.
GifPlayback playBytes(const std::string& bytes) {
    const std::string path =
        ::testing::TempDir() + "kaleidra-gif-writer-" + std::to_string(getpid()) + ".gif";
    std::ofstream(path, std::ios::binary) << bytes;
    GifPlayback played = playGif(path);
    std::remove(path.c_str());
    return played;
}

TEST(GifWriter, AnAnimationPlaysAsWritten) {
    Result<GifWriter> writer = GifWriter::start(8, 6, kGlobal);
    ASSERT_TRUE(writer);
    // An empty colour table means the global one, so this frame must report 4 colours and the next
    // one 8.
    GifImage whole{0, 0, 8, 6, {}, {}};
    for (int i = 0; i < 48; ++i) whole.indices.push_back(static_cast<std::uint8_t>(i % 4));
    // 3x2 at (4, 1) in a table of its own; index 3 shows what is there.
    const GifImage part{4, 1, 3, 2, kLocal, {7, 3, 6, 3, 5, 0}};
    std::string bytes;
    struct Added {
        const GifImage* image;
        int delay, transparent;
    };
    // A transparent index of -1 means the frame has none.
    for (const auto& [image, delay, transparent] : {Added{&whole, 5, -1}, Added{&part, 12, 3}}) {
        const Result<std::string> compressed = writer->compress(*image);
        ASSERT_TRUE(compressed);
        ASSERT_TRUE(writer->addFrame(*compressed, delay, transparent));
        // What is pending is what is taken, in order.
        const std::size_t pending = writer->pendingBytes();
        const std::string taken = writer->takeBytes();
        EXPECT_EQ(taken.size(), pending);
        EXPECT_EQ(writer->pendingBytes(), 0u);
        bytes += taken;
    }
    ASSERT_TRUE(writer->finish());
    bytes += writer->takeBytes();
    EXPECT_EQ(bytes.back(), '\x3B') << "the trailer ends the file";

    const GifPlayback played = playBytes(bytes);
    ASSERT_EQ(played.error, "");
    EXPECT_TRUE(played.loops);
    EXPECT_EQ(played.width, 8);
    EXPECT_EQ(played.height, 6);
    ASSERT_EQ(played.frames.size(), 2u);
    EXPECT_EQ(played.frames[0].delayCs, 5);
    EXPECT_EQ(played.frames[0].transparentIndex, -1);
    EXPECT_EQ(played.frames[0].colourCount, 4);
    const GifPlayback::Shown& second = played.frames[1];
    EXPECT_EQ(second.delayCs, 12);
    EXPECT_EQ(second.transparentIndex, 3);
    EXPECT_EQ(second.colourCount, 8);
    EXPECT_EQ((PixelArea{second.left, second.top, second.width, second.height}),
              (PixelArea{4, 1, 3, 2}));
    std::vector<std::uint32_t> expected;
    for (const std::uint8_t index : whole.indices) expected.push_back(pixelWord(kGlobal[index]));
    EXPECT_TRUE(played.frames[0].picture.pixels == expected);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t index = part.indices[y * 3 + x];
            // Index 3 keeps the first frame's pixel, though the table has a colour there. At x 1,
            // y 1 the index is 5, so pixel 2 * 8 + 5 = 21 becomes {60, 60, 60}.
            if (index != 3) expected[(1 + y) * 8 + 4 + x] = pixelWord(kLocal[index]);
        }
    }
    EXPECT_TRUE(second.picture.pixels == expected);
}

TEST(GifWriter, RefusesWhatNoGifCanHold) {
    EXPECT_FALSE(GifWriter::start(0, 5, kGlobal));
    EXPECT_FALSE(GifWriter::start(70000, 5, kGlobal));
    EXPECT_FALSE(GifWriter::start(8, 6, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));  // not a power of two

    Result<GifWriter> writer = GifWriter::start(8, 6, kGlobal);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->compress({0, 0, 2, 2, {}, {0, 1, 2}})) << "fewer indices than pixels";
    EXPECT_FALSE(writer->compress({0, 0, 0, 2, {}, {}})) << "no width";
    EXPECT_FALSE(writer->compress({0, 0, 1, 1, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {0}}))
        << "a table of three";
    // The refusals above must leave the writer usable, or this would fail.
    ASSERT_TRUE(writer->finish());
    // One index for one pixel in the global colours is a sound image, so only the finished state
    // can refuse it.
    EXPECT_FALSE(writer->compress({0, 0, 1, 1, {}, {0}})) << "after the end";
    EXPECT_FALSE(writer->addFrame("", 1, -1));
    EXPECT_FALSE(writer->finish());
}

}  // namespace
}  // namespace kaleidra::testing
