// The terminal's picture of a graphics frame goes through the same 32-bit
// expansion as the window's and reaches libchafa in the byte order it is
// told: with each frame pixel filling a whole cell, every cell shows exactly
// that pixel's palette colour, with red, green and blue in their places.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/graphics_picture.h"
#include "render/frame_image.h"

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
    GraphicsPainter painter(true);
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

// Drawing only what changed gives the cells a whole drawing would, and says
// which: a sequence of random boxes, single pixels and palette changes, each
// update compared with a painter that draws the picture from scratch.
TEST(TerminalPicture, UpdatesDrawWhatAWholeDrawingWould) {
    const unsigned seed = 20240613;
    std::mt19937 random(seed);
    std::vector<std::uint8_t> indices(320 * 200, 0);
    Frame frame;
    frame.isText = false;
    frame.width = 320;
    frame.height = 200;
    frame.pixels = indices.data();
    for (int i = 0; i < 16; ++i) frame.palette[i] = standardColour(i);
    const Placement place{0, 0, 25, 67};
    GraphicsPainter painter(true);
    Image picture;
    renderFrame(frame, picture);
    painter.update(picture, place);
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
        const int kind = static_cast<int>(random() % 4);
        if (kind == 3) {
            frame.palette[random() % 16] = standardColour(static_cast<int>(random() % 16));
        } else {
            const int width = kind == 0 ? 1 : static_cast<int>(random() % 60) + 1;
            const int height = kind == 0 ? 1 : static_cast<int>(random() % 60) + 1;
            const int x0 = static_cast<int>(random() % (320 - width));
            const int y0 = static_cast<int>(random() % (200 - height));
            const auto colour = static_cast<std::uint8_t>(random() % 16);
            for (int y = y0; y < y0 + height; ++y) {
                for (int x = x0; x < x0 + width; ++x) indices[y * 320 + x] = colour;
            }
        }
        const CellGrid before = painter.symbols();
        renderFrame(frame, picture);
        const CellArea changed = painter.update(picture, place);
        GraphicsPainter whole(true);
        whole.update(picture, place);
        const CellGrid& now = painter.symbols();
        ASSERT_EQ(now.cells.size(), whole.symbols().cells.size());
        for (int row = 0; row < place.rows; ++row) {
            for (int column = 0; column < place.columns; ++column) {
                ASSERT_EQ(now.at(row, column), whole.symbols().at(row, column))
                    << row << "," << column;
                const bool inside = row >= changed.row && row < changed.row + changed.rows &&
                                    column >= changed.column &&
                                    column < changed.column + changed.columns;
                if (!inside) {
                    ASSERT_EQ(now.at(row, column), before.at(row, column))
                        << row << "," << column << " changed outside the area said";
                }
            }
        }
    }
}

}  // namespace
}  // namespace kaleidra
