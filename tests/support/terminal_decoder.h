#pragma once
// What a terminal shows of the front end's stream, as pixels: sixel images
// painted at the cursor into the cells (a character then paints its cell in
// its background), kitty images each over the last, above the cells. Enough
// of a terminal to check that the picture on it is the frame's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/capabilities.h"

namespace kaleidra::testing {

struct KittyPicture;
struct SixelPicture;

class DecodedTerminal {
public:
    DecodedTerminal(TerminalSize size, CellPixels cell);

    // Feeds the bytes of one update; false with `error` set on a fault.
    bool feed(const std::string& bytes);

    // The pixel the screen shows at (x, y).
    std::uint32_t at(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
        return kitty_[i] != 0 ? kitty_[i] : cells_[i];
    }

    // The character last written to a cell: ASCII as it is, any other as '?'.
    char glyphAt(int row, int column) const {
        return glyphs_[static_cast<std::size_t>(row * size_.columns + column)];
    }

    std::string error;
    int sixels = 0;
    int kittyImages = 0;

private:
    bool fail(const std::string& why);
    void control(const std::string& parameters, char final);
    void paintCell(std::uint32_t colour);
    void paintKitty(const KittyPicture& kitty);
    void paintSixel(const SixelPicture& sixel);

    TerminalSize size_;
    CellPixels cell_;
    int width_;
    std::vector<std::uint32_t> cells_;  // the cells' pixels, a row of cells more for sixel bands
    std::vector<std::uint32_t> kitty_;  // the kitty images' pixels, 0 where there is none
    std::vector<char> glyphs_;
    std::optional<int> lastLayer_;
    std::uint32_t background_ = 0xFF000000u;
    int row_ = 0, column_ = 0;
};

}  // namespace kaleidra::testing
