/*
 * Follows a screen on its way out: a frame of text cells or palette indices is rendered to pixel
 * words, and captures are written as PNG or text files. The rendering tests compute the expected
 * picture dot by dot from font rows and palette entries, then compare whole images. The text tests
 * share a fixture that owns the cells its frame points to. The file tests work in a scratch folder
 * and check both what was written and what is left lying there.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/output_file.h"
#include "capture/png_file.h"
#include "capture/text_dump.h"
#include "machine/adapter/font.h"
#include "machine/adapter/frame.h"
#include "render/frame_image.h"
#include "support/images.h"
#include "support/scratch_folder.h"

namespace kaleidra {
namespace {

using testing::readPngImage;
using testing::render;
using testing::sameImage;

namespace fs = std::filesystem;

// Sixteen colours that differ from each other, so a wrong index shows.
std::array<Rgb, 256> testPalette() {
    std::array<Rgb, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // The casts wrap modulo 256, so entry 100 is {100, 155, 188} because 700 - 512 = 188. Red
        // alone equals the index, so no two entries are the same.
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7)};
    }
    return palette;
}

// An image drawn pixel by pixel from `colourAt(x, y)`, a pixel word.
template <typename ColourAt>
Image paint(int width, int height, ColourAt colourAt) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        // Pixels are appended row by row, left to right, so y must stay the outer loop for at(x,
        // y) to find them.
        for (int x = 0; x < width; ++x) image.pixels.push_back(colourAt(x, y));
    }
    return image;
}

// Cuts out one column as an image one pixel wide, so a test can judge the ninth column without the
// rest of the cell.
Image column(const Image& image, int x) {
    return paint(1, image.height, [&](int, int y) { return image.at(x, y); });
}

// A text frame whose cells live in the fixture.
class TextFrame : public ::testing::Test {
protected:
    // Expects rows * columns cells in row order. Cursor fields are left as they were.
    void setGrid(int rows, int columns, std::vector<TextCell> cells) {
        cells_ = std::move(cells);
        frame_.isText = true;
        frame_.textRows = rows;
        frame_.textColumns = columns;
        // The frame gets a bare pointer, so it is taken after the move into cells_. Changing the
        // size of cells_ later without coming back through here could leave it dangling.
        frame_.cells = cells_.data();
        frame_.palette = testPalette();
    }
    void setCell(TextCell cell) { setGrid(1, 1, {cell}); }

    std::uint32_t colour(int index) const { return pixelWord(frame_.palette[index]); }

    std::vector<TextCell> cells_;
    Frame frame_;
};

// 0x1E gives foreground 14 on background 1. 0xF8 has its high nibble masked with 7, which drops
// the blink bit and leaves background 7.
TEST_F(TextFrame, CellsUseForegroundAndBackgroundOfTheirAttribute) {
    // Bit 7 is blink, not a bright background: F8 shows colour 8 on colour 7.
    const Font& font = font8x16();
    for (std::uint8_t attribute : {std::uint8_t{0x1E}, std::uint8_t{0xF8}}) {
        setCell({'A', attribute});
        const Image expected = paint(9, 16, [&](int x, int y) {
            // The top bit of a font row is its leftmost dot: x = 0 tests 0x80 and x = 7 tests
            // 0x01. The ninth column has no bit of its own and is background for 'A'.
            const bool lit = x < 8 && (font.row('A', y) & (0x80 >> x)) != 0;
            return colour(lit ? attribute & 15 : (attribute >> 4) & 7);
        });
        EXPECT_TRUE(sameImage(render(frame_), expected)) << int{attribute};
    }
}

// 0x9E is 0x1E plus the blink bit, so both cells have the same colours and the steady one serves
// as the reference for the blinking one.
TEST_F(TextFrame, BlinkingCharactersShowOnlyTheirBackgroundWhenHidden) {
    setGrid(1, 2, {{'A', 0x9E}, {'A', 0x1E}});
    const Image visible = render(frame_, /*blinkVisible=*/true);
    // 9 + x % 9 reads from the second cell for either half, so x = 3 and x = 12 both compare with
    // column 12.
    const Image steadyTwice = paint(18, 16, [&](int x, int y) { return visible.at(9 + x % 9, y); });
    EXPECT_TRUE(sameImage(visible, steadyTwice));

    const Image hidden = render(frame_, /*blinkVisible=*/false);
    const Image blankThenSteady =
        paint(18, 16, [&](int x, int y) { return x < 9 ? colour(1) : visible.at(x, y); });
    EXPECT_TRUE(sameImage(hidden, blankThenSteady));
}

TEST_F(TextFrame, OnlyLineDrawingCodesReachIntoTheNinthColumn) {
    const Font& font = font8x16();
    const struct {
        std::uint8_t code;
        bool extends;
    } cases[] = {{0xC4, true}, {0xDB, true}, {'A', false}, {0xB1, false}};
    // The shade has dots in its eighth column, so only the code range keeps it out.
    bool shadeHasEighthDot = false;
    // Without a dot in the eighth column the 0xB1 case would pass whether or not its code was
    // excluded, hence the assertion before the loop.
    for (int y = 0; y < 16; ++y) shadeHasEighthDot |= (font.row(0xB1, y) & 1) != 0;
    ASSERT_TRUE(shadeHasEighthDot);

    for (const auto& c : cases) {
        setCell({c.code, 0x07});
        // Bit 0 of the font row is the eighth dot. An extending code repeats it in column 8, the
        // others show background there.
        const Image expected = paint(1, 16, [&](int, int y) {
            return colour(c.extends && (font.row(c.code, y) & 1) != 0 ? 7 : 0);
        });
        EXPECT_TRUE(sameImage(column(render(frame_), 8), expected)) << int{c.code};
    }
}

TEST_F(TextFrame, CursorUnderlinesTheLastTwoScanLinesOfItsCell) {
    setGrid(2, 2, {{' ', 0x1E}, {' ', 0x1E}, {' ', 0x1E}, {' ', 0x1E}});
    frame_.cursorVisible = true;
    frame_.cursorRow = 1;
    frame_.cursorColumn = 0;
    const Image blank = paint(18, 32, [&](int, int) { return colour(1); });
    const Image underlined =
        paint(18, 32, [&](int x, int y) { return colour(x < 9 && y >= 30 ? 14 : 1); });
    EXPECT_TRUE(sameImage(render(frame_, true, /*showCursor=*/true), underlined));
    EXPECT_TRUE(sameImage(render(frame_, true, /*showCursor=*/false), blank));
    // The cursor needs both the frame's own flag and the caller's showCursor; either one off
    // leaves the cell blank.
    frame_.cursorVisible = false;
    EXPECT_TRUE(sameImage(render(frame_, true, /*showCursor=*/true), blank));
}

TEST(RenderFrame, GraphicsPixelsLookUpThePalette) {
    // 16 and 255 are there to catch a lookup cut to four bits, which would turn them into 0 and
    // 15.
    const std::vector<std::uint8_t> pixels = {0, 1, 2, 255, 15, 16};
    Frame frame;
    frame.isText = false;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = pixels.data();
    frame.palette = testPalette();
    const Image expected =
        paint(3, 2, [&](int x, int y) { return pixelWord(frame.palette[pixels[y * 3 + x]]); });
    EXPECT_TRUE(sameImage(render(frame), expected));
}

TEST(TextDump, ListsCharactersThenAttributes) {
    // Code 0x00 must come out as a space and 0xFF as a no-break space, so that each row keeps one
    // character per cell. The attributes follow in the same row order, as two hex digits.
    const std::vector<TextCell> cells = {{'A', 0xF8}, {0xC4, 0x0F}, {0x00, 0x07},
                                         {' ', 0x00}, {0xFF, 0x1E}, {'z', 0x70}};
    Frame frame;
    frame.textRows = 2;
    frame.textColumns = 3;
    frame.cells = cells.data();
    EXPECT_EQ(formatTextDump(frame),
              "A\u2500 \n"
              " \u00A0z\n"
              "--\n"
              "F8 0F 07\n"
              "00 1E 70\n");
}

// A fresh folder per test, removed afterwards.
using OutputFolder = testing::ScratchFolderTest;

// The channels hold x, y and x ^ y, so swapped axes or channels show: pixel (3, 5) is {3, 5, 6}.
// Values wrap at 256, and the pattern repeats from there.
Image patternImage(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.push_back(
                pixelWord({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(x ^ y)}));
        }
    }
    return image;
}

// Encodes in memory first, so an encoding error returns before the path is touched.
Status writePngFile(const Image& image, const std::string& path) {
    Result<std::vector<unsigned char>> png = encodePng(image);
    if (!png) return png.error();
    return writeOutputFile(
        std::string_view(reinterpret_cast<const char*>(png->data()), png->size()), path);
}

// The defaults mark a missing pHYs chunk: density stays empty and the unit stays -1, which differs
// from PNG_RESOLUTION_UNKNOWN.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::optional<PixelDensity> density;
    int densityUnit = -1;
};

// Does no bounds check: the caller must have four bytes from `at` on. 00 00 02 D0 reads as 720.
std::uint32_t bigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Walks the chunks directly, so the test does not trust the writer's library
// for what it put in the header.
PngHeader readPngHeader(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    PngHeader header;
    // Eight bytes of signature come first. Each round needs eight more, for a chunk's length and
    // type.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = bigEndian(bytes, at);
        const std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
        const std::size_t data = at + 8;
        // A chunk that runs past the end of the file stops the walk, and fields not yet read keep
        // their defaults.
        if (data + length > bytes.size()) break;
        if (type == "IHDR") {
            header.width = bigEndian(bytes, data);
            header.height = bigEndian(bytes, data + 4);
            header.bitDepth = bytes[data + 8];
            header.colourType = bytes[data + 9];
        } else if (type == "pHYs") {
            header.density = PixelDensity{bigEndian(bytes, data), bigEndian(bytes, data + 4)};
            header.densityUnit = bytes[data + 8];
        }
        // The length counts the data only, so the four bytes of checksum are skipped as well,
        // unverified. IHDR has its data at 16 and is 13 long, which puts the next chunk at 33.
        at = data + length + 4;
    }
    return header;
}

TEST_F(OutputFolder, PngReadsBackWithSizeAspectAndColours) {
    const struct {
        int width, height;
        PixelDensity density;
    } cases[] = {{320, 200, {6, 5}}, {720, 400, {27, 20}}};
    for (const auto& c : cases) {
        const fs::path path = folder_ / ("shot" + std::to_string(c.width) + ".png");
        const Image image = patternImage(c.width, c.height);
        ASSERT_TRUE(writePngFile(image, path.string()));
        const PngHeader header = readPngHeader(path);
        EXPECT_EQ(header.width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(header.height, static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(header.bitDepth, 8);
        EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(header.density, std::optional<PixelDensity>(c.density)) << c.width;
        EXPECT_EQ(header.densityUnit, PNG_RESOLUTION_UNKNOWN);
        EXPECT_TRUE(sameImage(readPngImage(path), image)) << c.width;
    }
    // The file names contain the width, so two cases must leave exactly two files.
    EXPECT_EQ(entries().size(), 2u) << "a temporary file was left behind";
}

TEST(PixelDensity, EveryNativeSizeShowsAt4To3) {
    const struct {
        int width, height;
        PixelDensity density;
    } cases[] = {{320, 200, {6, 5}}, {640, 200, {12, 5}},  {640, 350, {48, 35}},
                 {640, 480, {1, 1}}, {720, 400, {27, 20}}, {360, 400, {27, 40}}};
    for (const auto& c : cases) {
        // The density is 3 * width to 4 * height in lowest terms: 320x200 gives 960 to 800, which
        // is 6 to 5.
        const PixelDensity density = displayAspectDensity(c.width, c.height);
        EXPECT_EQ(density, c.density) << c.width << "x" << c.height;
        // Shown size is pixels / density; its width to height must be 4:3.
        EXPECT_EQ(3ull * c.width * density.y, 4ull * c.height * density.x);
    }
}

TEST_F(OutputFolder, FailuresSayWhichOutputFailedAndLeaveNothing) {
    const std::vector<TextCell> cells(80 * 25);
    Frame frame;
    frame.textRows = 25;
    frame.textColumns = 80;
    frame.cells = cells.data();
    const struct {
        CaptureKind kind;
        const char* name;
    } cases[] = {{CaptureKind::Screenshot, "screenshot"}, {CaptureKind::TextDump, "text dump"}};
    for (const auto& c : cases) {
        // The folder "missing" is never created, so writing fails for either kind of capture.
        const std::string path = (folder_ / "missing" / "out").string();
        const Status written = writeCapture(c.kind, frame, path);
        ASSERT_FALSE(written) << c.name;
        // rfind with position 0 matches only at the start, so the prefix is fixed while the reason
        // after the colon may vary.
        EXPECT_EQ(written.error().message.rfind(
                      std::string("cannot write ") + c.name + " " + path + ": ", 0),
                  0u)
            << written.error().message;
    }

    // Wider than the encoder accepts: its error path must unwind cleanly.
    const Result<std::vector<unsigned char>> wide = encodePng(patternImage(2'000'000, 1));
    EXPECT_FALSE(wide);

    // Covers the failed captures too: neither the missing folder nor a temporary file may have
    // appeared.
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFolder, TextFileReplacesAnyOldContentWhole) {
    const fs::path path = folder_ / "dump.txt";
    ASSERT_TRUE(writeOutputFile("a much longer first version\n", path.string()));
    // The second text is 8 bytes against 28, so overwriting in place without truncating would
    // leave a tail of the first.
    ASSERT_TRUE(writeOutputFile("A\u2500\n--\n", path.string()));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A\u2500\n--\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"dump.txt"});
}

}  // namespace
}  // namespace kaleidra
