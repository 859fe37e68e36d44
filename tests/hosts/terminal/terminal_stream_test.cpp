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
#include "support/kitty_decoder.h"
#include "support/sixel_decoder.h"

namespace kaleidra {
namespace {

// What a terminal shows of a stream, as pixels: sixel images painted at the
// cursor into the cells (a character then paints its cell in its
// background), kitty images kept by z-index over the cells' backgrounds.
class DecodedTerminal {
public:
    DecodedTerminal(TerminalSize size, CellPixels cell)
        : size_(size), cell_(cell), width_(size.columns * cell.width) {
        cells_.assign(static_cast<std::size_t>(width_) * (size.rows + 1) * cell.height,
                      0xFF000000u);
        kitty_.assign(cells_.size(), 0);
    }

    // Feeds the bytes of one update; false with `error` set on a fault.
    bool feed(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            if (bytes[at] != '\x1b') {
                // One character, whatever its UTF-8 length: it paints its cell.
                paintCell(background_);
                ++column_;
                at += 1;
                while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80)
                    ++at;
                continue;
            }
            if (bytes.compare(at, 2, "\x1b[") == 0) {
                const std::size_t end = bytes.find_first_of("HJmhlKt", at + 2);
                if (end == std::string::npos) return fail("an unended CSI");
                control(bytes.substr(at + 2, end - at - 2), bytes[end]);
                at = end + 1;
            } else if (bytes.compare(at, 2, "\x1bP") == 0) {
                const std::size_t end = bytes.find("\x1b\\", at);
                if (end == std::string::npos) return fail("an unended DCS");
                const testing::SixelPicture sixel =
                    testing::decodeSixel(std::string_view(bytes).substr(at, end + 2 - at));
                if (!sixel.error.empty()) return fail(sixel.error);
                // The cursor goes to the row below an image: below the last
                // row, the screen scrolls.
                if (row_ * cell_.height + sixel.height > (size_.rows - 1) * cell_.height)
                    return fail("a sixel image reaches the last row");
                paintSixel(sixel);
                ++sixels;
                at = end + 2;
            } else if (bytes.compare(at, 3, "\x1b_G") == 0) {
                testing::KittyPicture kitty = testing::decodeKitty(bytes, at);
                if (bytes.compare(at, 10, "\x1b_Ga=d,d=A") == 0) {
                    std::fill(kitty_.begin(), kitty_.end(), 0);
                    lastLayer_ = std::nullopt;
                    at = bytes.find("\x1b\\", at) + 2;
                    continue;
                }
                if (!kitty.error.empty()) return fail(kitty.error);
                at = kitty.end;
                if (kitty.width != kitty.key("c") * cell_.width ||
                    kitty.height != kitty.key("r") * cell_.height)
                    return fail("a kitty image scaled to its cells");
                if (lastLayer_ && kitty.key("z") <= *lastLayer_)
                    return fail("a kitty part not over the last one");
                lastLayer_ = kitty.key("z");
                paintKitty(kitty);
                ++kittyImages;
            } else {
                return fail("an unknown escape at " + std::to_string(at));
            }
        }
        return true;
    }

    // The pixel the screen shows at (x, y).
    std::uint32_t at(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
        return kitty_[i] != 0 ? kitty_[i] : cells_[i];
    }

    std::string error;
    int sixels = 0;
    int kittyImages = 0;

private:
    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    void control(const std::string& parameters, char final) {
        if (final == 'H') {
            const std::size_t semicolon = parameters.find(';');
            row_ = std::stoi(parameters.substr(0, semicolon)) - 1;
            column_ = std::stoi(parameters.substr(semicolon + 1)) - 1;
        } else if (final == 'J') {
            std::fill(cells_.begin(), cells_.end(), 0xFF000000u);
        } else if (final == 'm') {
            // Only the 24-bit backgrounds the tests' screens write matter here.
            const std::size_t found = parameters.find("48;2;");
            if (parameters == "0") background_ = 0xFF000000u;
            if (found == std::string::npos) return;
            int r = 0, g = 0, b = 0;
            std::sscanf(parameters.c_str() + found + 5, "%d;%d;%d", &r, &g, &b);
            background_ = 0xFF000000u | static_cast<std::uint32_t>(r) << 16 |
                          static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
        }
    }

    void paintCell(std::uint32_t colour) {
        if (row_ < 0 || row_ >= size_.rows || column_ < 0 || column_ >= size_.columns) return;
        for (int y = row_ * cell_.height; y < (row_ + 1) * cell_.height; ++y) {
            for (int x = column_ * cell_.width; x < (column_ + 1) * cell_.width; ++x)
                cells_[static_cast<std::size_t>(y) * width_ + x] = colour;
        }
    }

    // Each part goes over the last, so painting them in order is the screen.
    void paintKitty(const testing::KittyPicture& kitty) {
        const int x0 = column_ * cell_.width, y0 = row_ * cell_.height;
        const int height = static_cast<int>(kitty_.size()) / width_;
        for (int y = 0; y < kitty.height && y0 + y < height; ++y) {
            for (int x = 0; x < kitty.width && x0 + x < width_; ++x)
                kitty_[static_cast<std::size_t>(y0 + y) * width_ + x0 + x] = kitty.at(x, y);
        }
    }

    void paintSixel(const testing::SixelPicture& sixel) {
        const int x0 = column_ * cell_.width, y0 = row_ * cell_.height;
        const int height = static_cast<int>(cells_.size()) / width_;
        for (int y = 0; y < sixel.height && y0 + y < height; ++y) {
            for (int x = 0; x < sixel.width && x0 + x < width_; ++x) {
                if (sixel.at(x, y) != 0)
                    cells_[static_cast<std::size_t>(y0 + y) * width_ + x0 + x] = sixel.at(x, y);
            }
        }
    }

    TerminalSize size_;
    CellPixels cell_;
    int width_;
    std::vector<std::uint32_t> cells_;  // the cells' pixels, a row of cells more for sixel bands
    std::vector<std::uint32_t> kitty_;  // the kitty images' pixels, 0 where there is none
    std::optional<int> lastLayer_;
    std::uint32_t background_ = 0xFF000000u;
    int row_ = 0, column_ = 0;
};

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
std::string differenceFrom(const DecodedTerminal& terminal, const Frame& frame,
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
            DecodedTerminal terminal(size, kCell);
            RandomScreen frames(static_cast<unsigned>(rows));
            int draws = 0;
            for (int step = 0; step < 150; ++step) {
                // Up to five changes merged into one draw, or none drawn at all.
                for (int i = frames.below(5); i >= 0; --i) frames.change();
                if (frames.below(3) == 0) continue;
                ASSERT_TRUE(terminal.feed(screen.draw(frames.frame, size, true))) << terminal.error;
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
