/*
 * Plays a terminal's output stream into pixel buffers and a glyph grid that tests can read back.
 * The feed loop moves the cursor or sets the background on control sequences, and hands sixel and
 * kitty sequences to their decoders before painting the result at the cursor. Cells and kitty
 * images have separate buffers of equal size, so clearing one leaves the other alone. Cursor,
 * background and last kitty layer carry over between feeds, but an escape sequence must arrive
 * whole within one call.
 */
#include "support/terminal_decoder.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "support/kitty_decoder.h"
#include "support/sixel_decoder.h"

namespace kaleidra::testing {

DecodedTerminal::DecodedTerminal(TerminalSize size, CellPixels cell)
    : size_(size), cell_(cell), width_(size.columns * cell.width) {
    cells_.assign(static_cast<std::size_t>(width_) * (size.rows + 1) * cell.height, 0xFF000000u);
    kitty_.assign(cells_.size(), 0);
    glyphs_.assign(static_cast<std::size_t>(size.rows * size.columns), ' ');
}

bool DecodedTerminal::feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] != '\x1b') {
            // One character, whatever its UTF-8 length: it paints its cell.
            paintCell(background_);
            if (row_ >= 0 && row_ < size_.rows && column_ >= 0 && column_ < size_.columns) {
                glyphs_[static_cast<std::size_t>(row_ * size_.columns + column_)] =
                    static_cast<unsigned char>(bytes[at]) < 0x80 ? bytes[at] : '?';
            }
            // The column moves on even past the right edge: nothing wraps, and characters there
            // paint nothing until an H sequence sets the cursor again.
            ++column_;
            at += 1;
            while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80)
                ++at;
            continue;
        }
        if (bytes.compare(at, 2, "\x1b[") == 0) {
            // Sequences ending in h, l, K or t change nothing in control, but the search must stop
            // at them.
            const std::size_t end = bytes.find_first_of("HJmhlKt", at + 2);
            if (end == std::string::npos) return fail("an unended CSI");
            control(bytes.substr(at + 2, end - at - 2), bytes[end]);
            at = end + 1;
        } else if (bytes.compare(at, 2, "\x1bP") == 0) {
            const std::size_t end = bytes.find("\x1b\\", at);
            if (end == std::string::npos) return fail("an unended DCS");
            const SixelPicture sixel =
                decodeSixel(std::string_view(bytes).substr(at, end + 2 - at));
            if (!sixel.error.empty()) return fail(sixel.error);
            // The cursor goes to the row below an image: below the last
            // row, the screen scrolls.
            if (row_ * cell_.height + sixel.height > (size_.rows - 1) * cell_.height)
                return fail("a sixel image reaches the last row");
            // The image now ends no lower than the top of the last row: with 25 rows of 16 pixels,
            // one at row_ 20 may be 64 high. Painting leaves the cursor where it was.
            paintSixel(sixel);
            ++sixels;
            at = end + 2;
        } else if (bytes.compare(at, 3, "\x1b_G") == 0) {
            KittyPicture kitty = decodeKitty(bytes, at);
            // A delete is told by its first ten bytes ahead of the error check, so what
            // decodeKitty made of it does not matter. Forgetting the last layer lets the next
            // image start at any z.
            if (bytes.compare(at, 10, "\x1b_Ga=d,d=A") == 0) {
                std::fill(kitty_.begin(), kitty_.end(), 0);
                lastLayer_ = std::nullopt;
                at = bytes.find("\x1b\\", at) + 2;
                continue;
            }
            if (!kitty.error.empty()) return fail(kitty.error);
            at = kitty.end;
            // Pixels are copied one to one, so an image of 9 columns of 7 pixels must be exactly
            // 63 wide.
            if (kitty.width != kitty.key("c") * cell_.width ||
                kitty.height != kitty.key("r") * cell_.height)
                return fail("a kitty image scaled to its cells");
            // paintKitty overwrites in order of arrival, which matches the stacking only while z
            // rises; an equal z is refused too.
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

bool DecodedTerminal::fail(const std::string& why) {
    error = why;
    return false;
}

void DecodedTerminal::control(const std::string& parameters, char final) {
    if (final == 'H') {
        const std::size_t semicolon = parameters.find(';');
        // Positions count from 1 in the stream and from 0 here: "3;5" gives row 2, column 4.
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
        // The 5 skips "48;2;" itself, so "48;2;255;128;0" gives 0xFFFF8000.
        std::sscanf(parameters.c_str() + found + 5, "%d;%d;%d", &r, &g, &b);
        background_ = 0xFF000000u | static_cast<std::uint32_t>(r) << 16 |
                      static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
    }
}

void DecodedTerminal::paintCell(std::uint32_t colour) {
    if (row_ < 0 || row_ >= size_.rows || column_ < 0 || column_ >= size_.columns) return;
    for (int y = row_ * cell_.height; y < (row_ + 1) * cell_.height; ++y) {
        for (int x = column_ * cell_.width; x < (column_ + 1) * cell_.width; ++x)
            cells_[static_cast<std::size_t>(y) * width_ + x] = colour;
    }
}

void DecodedTerminal::paintKitty(const KittyPicture& kitty) {
    const int x0 = column_ * cell_.width, y0 = row_ * cell_.height;
    const int height = static_cast<int>(kitty_.size()) / width_;
    // Clips at the right and bottom edges. A pixel of 0 is copied too, and there the cells show
    // again.
    for (int y = 0; y < kitty.height && y0 + y < height; ++y) {
        for (int x = 0; x < kitty.width && x0 + x < width_; ++x)
            kitty_[static_cast<std::size_t>(y0 + y) * width_ + x0 + x] = kitty.at(x, y);
    }
}

void DecodedTerminal::paintSixel(const SixelPicture& sixel) {
    const int x0 = column_ * cell_.width, y0 = row_ * cell_.height;
    const int height = static_cast<int>(cells_.size()) / width_;
    for (int y = 0; y < sixel.height && y0 + y < height; ++y) {
        for (int x = 0; x < sixel.width && x0 + x < width_; ++x) {
            // Unlike in paintKitty, a 0 here keeps what the cell already shows.
            if (sixel.at(x, y) != 0)
                cells_[static_cast<std::size_t>(y0 + y) * width_ + x0 + x] = sixel.at(x, y);
        }
    }
}

}  // namespace kaleidra::testing
