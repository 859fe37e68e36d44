// The terminal's picture of a graphics frame goes through the same 32-bit
// expansion as the window's and reaches libchafa in the byte order it is
// told: with each frame pixel filling a whole cell, every cell shows exactly
// that pixel's palette colour, with red, green and blue in their places.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/frame_image.h"
#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/graphics_picture.h"

namespace kaleidra {
namespace {

TEST(TerminalPicture, EveryCellShowsItsFramePixelsColour) {
    std::mt19937 random(16);
    std::vector<std::uint8_t> indices = {1, 2, 3, 4, 5, 6, 7, 8};
    Frame frame;
    frame.isText = false;
    frame.width = 4;
    frame.height = 2;
    frame.pixels = indices.data();
    for (Rgb& colour : frame.palette) {
        colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                  static_cast<std::uint8_t>(random())};
    }
    Image picture;
    renderFrame(frame, picture);
    GraphicsPainter painter(PixelMethod::Symbols, CellPixels{}, true);
    // Larger, then smaller: the second is scaled into the buffer kept from
    // the first.
    for (const int cellsPerPixel : {2, 1}) {
        const int rows = frame.height * cellsPerPixel, columns = frame.width * cellsPerPixel;
        painter.update(picture, Placement{0, 0, rows, columns});
        const CellGrid& grid = painter.symbols();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const ScreenCell& cell = grid.at(row, column);
                const Rgb expected =
                    frame.palette[frame.pixel(column / cellsPerPixel, row / cellsPerPixel)];
                // A solid cell is a blank on its background or a full block
                // in its foreground; any other glyph must have both.
                if (cell.glyph != U'\u2588') {
                    EXPECT_EQ(cell.background, expected) << row << "," << column;
                }
                if (cell.glyph != U' ') {
                    EXPECT_EQ(cell.foreground, expected) << row << "," << column;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kaleidra
