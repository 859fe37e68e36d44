#pragma once
// Graphics modes on the terminal: the frame's pixels as block symbols in
// coloured cells (by libchafa) or as a sixel or kitty image. Only the
// cells whose pixels changed since the last picture are drawn again, cells
// of one colour without libchafa.

#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/pixel_image.h"
#include "render/image.h"

namespace kaleidra {

// Where the 4:3 picture goes in a terminal of `rows` x `columns` whose cells
// are `cellHeightPerWidth` times as tall as wide: as large as fits, centred.
Placement fitPicture(int rows, int columns, double cellHeightPerWidth);

// Cells of the picture, counted from its top left.
struct CellArea {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    bool empty() const { return rows <= 0 || columns <= 0; }
    bool operator==(const CellArea&) const = default;
};

class GraphicsPainter {
public:
    // `utf8` false: symbols are drawn from ASCII alone.
    GraphicsPainter(PixelMethod method, CellPixels cell, bool utf8);
    ~GraphicsPainter();
    GraphicsPainter(const GraphicsPainter&) = delete;
    GraphicsPainter& operator=(const GraphicsPainter&) = delete;

    // Takes the frame's picture at its native size (renderFrame) for a
    // picture of `place`'s size and returns the cells whose pixels changed:
    // all of them for a picture of another size, or after forget().
    // Symbols: those cells of symbols() are drawn again.
    CellArea update(const Image& image, const Placement& place);
    // The next update draws every cell.
    void forget() { valid_ = false; }

    // Symbols: the picture's cells, rows x columns of the last placement.
    const CellGrid& symbols() const { return symbols_; }
    // Sixel or kitty: an image of `area` of the last picture, to be written
    // with the cursor at the area's top left cell. A sixel image may paint
    // up to five pixel rows more: the top of the cells below, as they are.
    // A kitty image goes at z-index `layer`, the cells of `covers` (counted
    // from the picture's top left) filled with their backgrounds: kitty
    // draws text over a picture without hiding it.
    std::string pixelImage(CellArea area, int layer = kKittyLowestLayer,
                           const std::vector<PlacedCell>& covers = {});

private:
    struct Chafa;
    CellPixels cellPixels() const;
    // scaled_ without the black rows kept below the picture.
    PixelRows pictureRows();
    // Cells of `area` whose pixels in scaled_ differ from those in before_
    // (the same area's pixels before the update): their bounding area.
    CellArea changedCells(CellArea area) const;
    void drawSymbols(CellArea area);

    std::unique_ptr<Chafa> chafa_;
    PixelMethod method_;
    CellPixels cell_;
    bool valid_ = false;
    Image source_;  // the last picture taken, at its native size
    Image scaled_;  // ... scaled to whole cells, as libchafa takes it, black below
    PixelSize pictureSize_;
    Image before_;   // the part of scaled_ an update redraws, as it was
    Image covered_;  // a kitty image's pixels with the text's cells filled
    CellGrid symbols_;
};

}  // namespace kaleidra
