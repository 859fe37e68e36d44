// The terminal front end's whole stream, decoded as a terminal would show
// it: random frames, many of them never drawn (skipped) and many changes
// between two draws (merged), as the presentation pace makes them. After
// every draw the sixel screen, and the kitty screen, is the frame scaled to
// the picture, for pictures of every width mod 4.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/kitty_protocol.h"
#include "hosts/terminal/terminal_screen.h"
#include "render/frame_image.h"
#include "render/sharp_scale.h"
#include "support/terminal_decoder.h"

namespace kaleidra {
namespace {

// A mode 13 screen that random strokes change: boxes, one-pixel lines and
// palette turns, as the effects make them. Two colours, so that the shades
// that scaling by area makes between them fit a sixel image's registers.
struct RandomScreen {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200, 0);
    std::vector<TextCell> cells = std::vector<TextCell>(25 * 40, TextCell{' ', 0});
    Frame frame;
    std::mt19937 random;

    explicit RandomScreen(unsigned seed) : random(seed) {
        frame.mode = 13;
        frame.isText = false;
        frame.width = 320;
        frame.height = 200;
        frame.pixels = pixels.data();
        frame.textRows = 25;
        frame.textColumns = 40;
        frame.cells = cells.data();
        for (int i = 0; i < 256; ++i) frame.palette[i] = colour();
        frame.palette[0] = Rgb{};
    }

    int below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random); }
    Rgb colour() {
        return Rgb{static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256)),
                   static_cast<std::uint8_t>(below(256))};
    }

    void change() {
        const auto index = static_cast<std::uint8_t>(below(2));
        switch (below(4)) {
            case 0: {  // a box
                const int x = below(320), y = below(200), w = 1 + below(60), h = 1 + below(40);
                for (int row = y; row < std::min(y + h, 200); ++row)
                    for (int column = x; column < std::min(x + w, 320); ++column)
                        pixels[static_cast<std::size_t>(row) * 320 + column] = index;
                break;
            }
            case 1: {  // a one-pixel line across
                const int y = below(200);
                for (int column = below(320); column < 320; column += 1)
                    pixels[static_cast<std::size_t>(y) * 320 + column] = index;
                break;
            }
            case 2:  // one pixel
                pixels[static_cast<std::size_t>(below(200)) * 320 + below(320)] = index;
                break;
            default:  // a palette turn
                frame.palette[index] = colour();
        }
        ++frame.version;
    }
};

// "" when the decoded screen shows the frame scaled in the picture's place.
std::string differenceFrom(const testing::DecodedTerminal& terminal, const Frame& frame,
                           const Placement& place, CellPixels cell) {
    Image native;
    renderFrame(frame, native);
    Image expected;
    expected.resize(place.columns * cell.width, place.rows * cell.height);
    SharpScaler scaler;
    scaler.prepare({native.width, native.height}, {expected.width, expected.height});
    scaler.scale(native, expected.rows(), {0, 0, expected.width, expected.height});
    const int x0 = place.column * cell.width, y0 = place.row * cell.height;
    long wrong = 0;
    std::string first;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const std::uint32_t got = terminal.at(x0 + x, y0 + y), want = expected.at(x, y);
            // Sixel colours are whole percents.
            bool close = (got >> 24) == 0xFF;
            for (int shift : {0, 8, 16})
                close &= std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                  static_cast<int>((want >> shift) & 0xFF)) <= 2;
            if (close) continue;
            if (wrong++ == 0) first = " first at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ," + first;
}

TEST(TerminalStream, EveryChangeReachesTheScreenWhateverIsSkipped) {
    constexpr CellPixels kCell{7, 13};
    for (const PixelMethod method : {PixelMethod::Sixel, PixelMethod::Kitty}) {
        std::set<int> remainders;
        // The picture's width follows the rows: 413, 434, 448, 469 and 483
        // pixels (kitty; sixel leaves two rows out, so that no band of
        // six reaches the last).
        for (int rows = 24; rows < 29; ++rows) {
            const TerminalSize size{rows, 100, kCell};
            const Placement place =
                fitPicture(method == PixelMethod::Sixel ? size.rows - 2 : size.rows, size.columns,
                           static_cast<double>(kCell.height) / kCell.width);
            remainders.insert(place.columns * kCell.width % 4);
            SCOPED_TRACE((method == PixelMethod::Sixel ? "sixel, " : "kitty, ") +
                         std::to_string(place.columns * kCell.width) + " pixels wide");
            TerminalCapabilities capabilities;
            capabilities.method = method;
            capabilities.cell = kCell;
            TerminalScreen screen(capabilities);
            testing::DecodedTerminal terminal(size, kCell);
            RandomScreen frames(static_cast<unsigned>(rows));
            int draws = 0;
            for (int step = 0; step < 150; ++step) {
                // Up to five changes merged into one draw, or none drawn at all.
                for (int i = frames.below(5); i >= 0; --i) frames.change();
                if (frames.below(3) == 0) continue;
                ASSERT_TRUE(terminal.feed(screen.draw(frames.frame, size, true))) << terminal.error;
                // Kitty's first picture comes a draw after the cells it clears.
                if (screen.pending()) {
                    ASSERT_TRUE(terminal.feed(screen.draw(frames.frame, size, true)));
                    EXPECT_FALSE(screen.pending());
                }
                ++draws;
                ASSERT_EQ(differenceFrom(terminal, frames.frame, place, kCell), "")
                    << "after draw " << draws;
            }
            // Kitty's parts are placed over one another and replaced whole
            // every so many: the run went through that.
            if (method == PixelMethod::Kitty) {
                EXPECT_GT(terminal.kittyImages, kKittyLayers);
            }
            // The end of the run, then nothing changed: nothing written.
            ASSERT_TRUE(terminal.feed(screen.draw(frames.frame, size, true))) << terminal.error;
            EXPECT_EQ(differenceFrom(terminal, frames.frame, place, kCell), "");
            EXPECT_EQ(screen.draw(frames.frame, size, true), "");
        }
        EXPECT_EQ(remainders, (std::set<int>{0, 1, 2, 3}));
    }
}

}  // namespace
}  // namespace kaleidra
