#pragma once
// Graphics modes on the terminal: the frame's pixels drawn by libchafa, as
// block symbols in coloured cells or as a sixel or kitty image.

#include <memory>
#include <string>

#include "capture/image.h"
#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/cell_grid.h"

namespace kaleidra {

// Where the 4:3 picture goes in a terminal of `rows` x `columns` whose cells
// are `cellHeightPerWidth` times as tall as wide: as large as fits, centred.
Placement fitPicture(int rows, int columns, double cellHeightPerWidth);

class GraphicsPainter {
public:
    GraphicsPainter(PixelMethod method, CellPixels cell);
    ~GraphicsPainter();
    GraphicsPainter(const GraphicsPainter&) = delete;
    GraphicsPainter& operator=(const GraphicsPainter&) = delete;

    // `image` is the frame at its native size (renderFrame).
    // Symbols: fills the placement's cells of `grid`.
    void drawSymbols(const Image& image, const Placement& place, CellGrid& grid);
    // Sixel or kitty: the image, to be written with the cursor at the
    // placement's top left.
    std::string pixelImage(const Image& image, const Placement& place);

private:
    struct Chafa;
    void drawOnCanvas(const Image& image, const Placement& place, CellPixels cell);

    std::unique_ptr<Chafa> chafa_;
    CellPixels cell_;
    Image scaled_;  // kept from picture to picture
};

}  // namespace kaleidra
