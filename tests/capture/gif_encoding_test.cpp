// The hand-written GIF coder (the web page's) read back by giflib: what it
// writes must play exactly as it was given, and pack about as tightly as
// giflib's own coder.

#include "capture/gif_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture/gif_file.h"
#include "render/image.h"
#include "support/gif_playback.h"
#include "support/scratch_folder.h"

namespace kaleidra::testing {
namespace {

// `count` colours no two alike, so a played picture tells every index.
std::vector<Rgb> distinctColours(int count, int shift = 0) {
    std::vector<Rgb> colours;
    for (int i = 0; i < count; ++i) {
        const int v = i + shift;
        colours.push_back({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                           static_cast<std::uint8_t>(v * 7)});
    }
    return colours;
}

struct Indexed {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
};

using PixelRule = std::function<std::uint8_t(int x, int y, std::mt19937& random)>;

Indexed makeIndexed(int width, int height, const PixelRule& rule) {
    std::mt19937 random(7);
    Indexed image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.indices.push_back(rule(x, y, random));
    }
    return image;
}

Image pictureOf(const Indexed& image, const std::vector<Rgb>& colours) {
    Image picture{image.width, image.height, {}};
    for (const std::uint8_t index : image.indices)
        picture.pixels.push_back(pixelWord(colours[index]));
    return picture;
}

// How many indices a coded image gives a strict reader before its end code:
// -1 if the end code is missing, misread or followed by more data. giflib
// stops reading once it has its pixels, so the end code is checked here.
long indicesBeforeEndCode(const std::string& coded) {
    const int bits = static_cast<unsigned char>(coded[0]);
    std::string data;
    std::size_t at = 1;
    while (at < coded.size() && coded[at] != 0) {
        const std::size_t length = static_cast<unsigned char>(coded[at]);
        data += coded.substr(at + 1, length);
        at += 1 + length;
    }
    if (at + 1 != coded.size()) return -1;
    const unsigned clear = 1u << bits;
    std::vector<long> lengthOf(4096, 1);
    unsigned next = clear + 2;
    int size = bits + 1;
    long indices = 0;
    long previous = -1;
    std::size_t bitAt = 0;
    while (bitAt + size <= data.size() * 8) {
        unsigned code = 0;
        for (int i = 0; i < size; ++i, ++bitAt) {
            code |= ((static_cast<unsigned char>(data[bitAt / 8]) >> (bitAt % 8)) & 1u) << i;
        }
        if (code == clear) {
            next = clear + 2;
            size = bits + 1;
            previous = -1;
            continue;
        }
        if (code == clear + 1) return data.size() == (bitAt + 7) / 8 ? indices : -1;
        if (code > next || (code == next && previous < 0)) return -1;
        if (previous >= 0 && next < 4096) {
            lengthOf[next] = lengthOf[previous] + 1;
            ++next;
            if (next >= (1u << size) && size < 12) ++size;
        }
        indices += code < clear ? 1 : lengthOf[code];
        previous = code;
    }
    return -1;
}

class GifEncodingTest : public ScratchFolderTest {
protected:
    GifPlayback play(const std::string& bytes) {
        const std::string file = path("coded.gif");
        std::ofstream(file, std::ios::binary) << bytes;
        return playGif(file);
    }

    // A file of one image covering the canvas, in the global table.
    std::string oneImageFile(const Indexed& image, const std::vector<Rgb>& colours) {
        std::string bytes;
        gif::appendHeader(bytes, image.width, image.height, colours);
        gif::appendLoopForever(bytes);
        gif::appendFrameControl(bytes, 7, -1);
        gif::appendImageDescriptor(bytes, 0, 0, image.width, image.height, {});
        coder_.append(bytes, image.indices.data(), image.indices.size(),
                      gif::tableBits(colours.size()));
        gif::appendTrailer(bytes);
        return bytes;
    }

    gif::LzwCoder coder_;
};

struct ImageCase {
    const char* name;
    int width, height, colours;
    PixelRule rule;
};
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

// Runs like text on a screen, noise that fills the code table again and
// again, and the smallest tables.
const ImageCase kImages[] = {
    {"one_pixel", 1, 1, 2, [](int, int, std::mt19937&) { return std::uint8_t{1}; }},
    {"two_colour_noise", 97, 61, 2,
     [](int, int, std::mt19937& r) { return static_cast<std::uint8_t>(r() & 1); }},
    {"four_colour_noise", 200, 150, 4,
     [](int, int, std::mt19937& r) { return static_cast<std::uint8_t>(r() & 3); }},
    {"text_like_16_colours", 720, 540, 16,
     [](int x, int y, std::mt19937&) {
         return static_cast<std::uint8_t>(
             (x / 9 + y / 16) % 3 == 0 && x % 9 < 7 && y % 16 < 12 ? 15 : (y / 16) % 16);
     }},
    {"full_table_noise", 320, 200, 256,
     [](int, int, std::mt19937& r) { return static_cast<std::uint8_t>(r()); }},
    {"gradient_256", 640, 480, 256,
     [](int x, int y, std::mt19937&) { return static_cast<std::uint8_t>((x + 2 * y) / 5); }},
};

class GifEncodingImages : public GifEncodingTest,
                          public ::testing::WithParamInterface<ImageCase> {};

TEST_P(GifEncodingImages, PlaysBackAsWritten) {
    const ImageCase& c = GetParam();
    const Indexed image = makeIndexed(c.width, c.height, c.rule);
    const std::vector<Rgb> colours = distinctColours(c.colours);
    const GifPlayback played = play(oneImageFile(image, colours));
    ASSERT_EQ(played.error, "");
    EXPECT_TRUE(played.loops);
    EXPECT_EQ(played.width, c.width);
    EXPECT_EQ(played.height, c.height);
    ASSERT_EQ(played.frames.size(), 1u);
    EXPECT_EQ(played.frames[0].delayCs, 7);
    EXPECT_EQ(played.frames[0].colourCount, c.colours);
    EXPECT_TRUE(played.frames[0].picture.pixels == pictureOf(image, colours).pixels);
    std::string coded;
    coder_.append(coded, image.indices.data(), image.indices.size(), gif::tableBits(c.colours));
    EXPECT_EQ(indicesBeforeEndCode(coded), static_cast<long>(image.indices.size()));
}

// A coder that lost strings or reset too often would still play back; its
// size tells. giflib's coder is the measure, on the same image.
TEST_P(GifEncodingImages, PacksAsTightlyAsGiflib) {
    const ImageCase& c = GetParam();
    const Indexed image = makeIndexed(c.width, c.height, c.rule);
    const std::vector<Rgb> colours = distinctColours(c.colours);
    Result<GifWriter> giflib = GifWriter::start(c.width, c.height, colours);
    ASSERT_TRUE(giflib);
    const Result<std::string> theirs =
        giflib->compress({0, 0, c.width, c.height, {}, image.indices});
    ASSERT_TRUE(theirs);
    std::string ours;
    gif::appendImageDescriptor(ours, 0, 0, c.width, c.height, {});
    coder_.append(ours, image.indices.data(), image.indices.size(), gif::tableBits(colours.size()));
    EXPECT_LE(ours.size(), theirs->size() + theirs->size() / 100 + 2)
        << "ours " << ours.size() << ", giflib's " << theirs->size();
}

INSTANTIATE_TEST_SUITE_P(Images, GifEncodingImages, ::testing::ValuesIn(kImages),
                         [](const auto& info) { return std::string(info.param.name); });

// One colour all along makes every code one index longer than the last, so
// runs of every length up to this end at each code size up to 7 bits, one
// code after another.
TEST_F(GifEncodingTest, ARunOfEveryLengthEndsRight) {
    constexpr int kLongest = 2100;
    const std::vector<Rgb> colours = distinctColours(2);
    std::string bytes;
    gif::appendHeader(bytes, kLongest, 1, colours);
    for (int length = 1; length <= kLongest; ++length) {
        const std::vector<std::uint8_t> run(static_cast<std::size_t>(length), length % 2);
        gif::appendFrameControl(bytes, 2, -1);
        gif::appendImageDescriptor(bytes, 0, 0, length, 1, {});
        std::string coded;
        coder_.append(coded, run.data(), run.size(), 1);
        ASSERT_EQ(indicesBeforeEndCode(coded), length);
        bytes += coded;
    }
    gif::appendTrailer(bytes);
    const GifPlayback played = play(bytes);
    ASSERT_EQ(played.error, "");
    ASSERT_EQ(played.frames.size(), static_cast<std::size_t>(kLongest));
    for (int length = 1; length <= kLongest; ++length) {
        const GifPlayback::Shown& frame = played.frames[length - 1];
        const std::uint32_t colour = pixelWord(colours[length % 2]);
        for (int x = 0; x < length; ++x) {
            ASSERT_EQ(frame.picture.pixels[x], colour) << "run of " << length << ", at " << x;
        }
    }
}

// Noise of every length in a range, then of lengths spread further: the
// table fills and is cleared at every place an image can end, and the end
// falls all along a sub-block, at the smallest and largest tables.
TEST_F(GifEncodingTest, NoiseOfEveryLengthReadsBack) {
    struct Sweep {
        int bits, longest, step;
    };
    for (const Sweep sweep : {Sweep{1, 40000, 331}, Sweep{3, 20000, 197}, Sweep{8, 12000, 97}}) {
        SCOPED_TRACE("table bits " + std::to_string(sweep.bits));
        std::vector<int> lengths;
        for (int length = 1; length <= sweep.longest;) {
            lengths.push_back(length);
            length += length < 300 ? 1 : sweep.step;
        }
        std::mt19937 random(static_cast<unsigned>(sweep.bits));
        const std::vector<Rgb> colours = distinctColours(1 << sweep.bits);
        std::vector<std::vector<std::uint8_t>> rows;
        std::string bytes;
        gif::appendHeader(bytes, sweep.longest, 1, colours);
        for (const int length : lengths) {
            std::vector<std::uint8_t>& row = rows.emplace_back();
            for (int x = 0; x < length; ++x) {
                row.push_back(static_cast<std::uint8_t>(random() & ((1u << sweep.bits) - 1)));
            }
            std::string coded;
            coder_.append(coded, row.data(), row.size(), sweep.bits);
            ASSERT_EQ(indicesBeforeEndCode(coded), length);
            gif::appendFrameControl(bytes, 2, -1);
            gif::appendImageDescriptor(bytes, 0, 0, length, 1, {});
            bytes += coded;
        }
        gif::appendTrailer(bytes);
        const GifPlayback played = play(bytes);
        ASSERT_EQ(played.error, "");
        ASSERT_EQ(played.frames.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t x = 0; x < rows[i].size(); ++x) {
                ASSERT_EQ(played.frames[i].picture.pixels[x], pixelWord(colours[rows[i][x]]))
                    << "length " << rows[i].size() << ", at " << x;
            }
        }
    }
}

// Greedy LZW a pixel at a time, as plainly as it can be written: the coder,
// which takes runs a code at a time and images a stretch at a time, must
// write exactly these bytes.
std::string plainLzw(const std::vector<std::uint8_t>& indices, int tableBits) {
    const int bits = std::max(2, tableBits);
    const unsigned clear = 1u << bits;
    std::map<std::pair<unsigned, unsigned>, unsigned> table;
    unsigned next = clear + 2;
    int size = bits + 1;
    std::string out(1, static_cast<char>(bits)), data;
    std::uint64_t pending = 0;
    int count = 0;
    const auto put = [&](unsigned code) {
        pending |= std::uint64_t{code} << count;
        for (count += size; count >= 8; count -= 8, pending >>= 8)
            data += static_cast<char>(pending & 0xFF);
    };
    put(clear);
    long prefix = -1;
    for (const std::uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
        } else if (const auto found = table.find({prefix, index}); found != table.end()) {
            prefix = found->second;
        } else {
            put(static_cast<unsigned>(prefix));
            table[{prefix, index}] = next++;
            if (next > (1u << size) && size < 12) ++size;
            if (next == 4096) {
                put(clear);
                table.clear();

                next = clear + 2;
                size = bits + 1;
            }
            prefix = index;
        }
    }
    if (prefix >= 0) {
        put(static_cast<unsigned>(prefix));
        if (next + 1 > (1u << size) && size < 12) ++size;
    }
    put(clear + 1);
    if (count > 0) data += static_cast<char>(pending & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    return out + '\0';
}

// Runs of random colours and lengths fill the table many times over, with
// runs that outgrow every run code and end across a clear; given whole,
// in stretches of any length or a run at a time, the bytes are those of the
// plain coder. Colours may also first show one after another, the table
// part full each time.
TEST_F(GifEncodingTest, RunsAndStretchesCodeAsPixelByPixel) {
    struct Case {
        const char* name;
        int bits;
        int longestRun;
        std::size_t pixels;
        std::size_t pixelsPerNewColour = 0;  // 0: every colour from the start
    };
    const Case cases[] = {{"two colours, short runs", 1, 9, 300000},
                          {"text colours, screen-wide runs", 4, 800, 1500000},
                          {"full table, long runs", 8, 5000, 1000000},
                          {"colours showing one after another", 8, 6, 800000, 2900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(static_cast<unsigned>(c.bits));
        std::vector<std::uint8_t> indices;
        while (indices.size() < c.pixels) {
            const std::size_t all = std::size_t{1} << c.bits;
            const std::size_t shown =
                c.pixelsPerNewColour == 0
                    ? all
                    : std::min(all, 1 + indices.size() / c.pixelsPerNewColour);
            const auto colour = static_cast<std::uint8_t>(random() % shown);
            // Mostly one colour, as a screen's background is.
            const std::uint8_t drawn = random() % 3 == 0 ? colour : 0;
            const unsigned longest = random() % 2 == 0 ? 4 : c.longestRun;
            indices.insert(indices.end(), 1 + random() % longest, drawn);
        }
        const std::string expected = plainLzw(indices, c.bits);
        for (const std::size_t stretch : {indices.size(), std::size_t{1}, std::size_t{7},
                                          std::size_t{720}, std::size_t{4099}}) {
            std::string coded;
            coder_.begin(coded, c.bits);
            for (std::size_t at = 0; at < indices.size(); at += stretch)
                coder_.add(indices.data() + at, std::min(stretch, indices.size() - at));
            coder_.end();
            EXPECT_TRUE(coded == expected) << "in stretches of " << stretch;
        }
        // And a run at a time, as a screen of one colour is given.
        std::string coded;
        coder_.begin(coded, c.bits);
        for (std::size_t at = 0, to = 0; at < indices.size(); at = to) {
            for (to = at + 1; to < indices.size() && indices[to] == indices[at];) ++to;
            coder_.addRun(indices[at], to - at);
        }
        coder_.end();
        EXPECT_TRUE(coded == expected) << "a run at a time";
    }
}

TEST_F(GifEncodingTest, FramesKeepTheirPlaceTableDelayAndTransparency) {
    const std::vector<Rgb> global = distinctColours(4);
    const std::vector<Rgb> local = distinctColours(8, 100);
    const Indexed first = makeIndexed(
        8, 8, [](int x, int y, std::mt19937&) { return static_cast<std::uint8_t>((x + y) % 4); });
    // The second covers 3x2 at (2, 3) in its own table; index 5 shows through.
    const Indexed second{3, 2, {5, 1, 7, 0, 5, 6}};
    std::string bytes;
    gif::appendHeader(bytes, 8, 8, global);
    gif::appendLoopForever(bytes);
    gif::appendFrameControl(bytes, 4, -1);
    gif::appendImageDescriptor(bytes, 0, 0, 8, 8, {});
    coder_.append(bytes, first.indices.data(), first.indices.size(), 2);
    gif::appendFrameControl(bytes, 300, 5);
    gif::appendImageDescriptor(bytes, 2, 3, 3, 2, local);
    coder_.append(bytes, second.indices.data(), second.indices.size(), 3);
    gif::appendTrailer(bytes);

    const GifPlayback played = play(bytes);
    ASSERT_EQ(played.error, "");
    ASSERT_EQ(played.frames.size(), 2u);
    const GifPlayback::Shown& shown = played.frames[1];
    EXPECT_EQ(shown.startCs, 4);
    EXPECT_EQ(shown.delayCs, 300);
    EXPECT_EQ(shown.transparentIndex, 5);
    EXPECT_EQ(shown.colourCount, 8);
    EXPECT_EQ((PixelArea{shown.left, shown.top, shown.width, shown.height}),
              (PixelArea{2, 3, 3, 2}));
    Image expected = pictureOf(first, global);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t index = second.indices[y * 3 + x];
            if (index != 5) expected.pixels[(3 + y) * 8 + 2 + x] = pixelWord(local[index]);
        }
    }
    EXPECT_TRUE(shown.picture.pixels == expected.pixels);
}

}  // namespace
}  // namespace kaleidra::testing
