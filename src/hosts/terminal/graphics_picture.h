#pragma once
// Graphics modes on the terminal: the frame's pixels scaled to whole cells,
// as block symbols in coloured cells (by libchafa) or for a sixel or kitty
// image. Only the cells whose pixels changed since the last picture are
// drawn again, cells of one colour without libchafa.

#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/pixel_protocol.h"
#include "render/changed_region.h"
#include "render/image.h"
#include "render/sharp_scale.h"

namespace kaleidra {

// Where the 4:3 picture goes in a terminal of `rows` x `columns` whose cells
// are `cellHeightPerWidth` times as tall as wide: as large as fits, centred.
Placement fitPicture(int rows, int columns, double cellHeightPerWidth);

class GraphicsPainter {
public:
    // For block symbols; `utf8` false: they are drawn from ASCII alone.
    explicit GraphicsPainter(bool utf8);
    // For images of cells of `cell` pixels.
    explicit GraphicsPainter(CellPixels cell);
    ~GraphicsPainter();
    GraphicsPainter(const GraphicsPainter&) = delete;
    GraphicsPainter& operator=(const GraphicsPainter&) = delete;

    // Takes the frame's picture at its native size (renderFrame) for a
    // picture of `place`'s size and returns the cells whose pixels changed:
    // all of them for a picture of another size, or after forget().
    // Symbols: those cells of symbols() are drawn again.
    CellArea update(const Image& image, const Placement& place);
    // The same where the render layer tells what changed since the last
    // update (in the pixels of `image`), rather than comparing the pictures.
    CellArea update(const Image& image, const Placement& place, const ChangedRegion& changed);
    // Symbols: the colours cells may take (the frame's palette in use), so
    // that the shades scaling makes of a thin line show in the nearest of
    // the frame's own colours; empty: any.
    void setColours(std::vector<Rgb> colours) { colours_ = std::move(colours); }
    // The next update draws every cell.
    void forget() { valid_ = false; }

    // Symbols: the picture's cells, rows x columns of the last placement.
    const CellGrid& symbols() const { return symbols_; }
    // Images: the picture scaled to whole cells, black rows below it.
    const Image& scaled() const { return scaled_; }
    CellPixels cellPixels() const;

private:
    struct Chafa;
    // scaled_ without the black rows kept below the picture.
    PixelRows pictureRows();
    // Cells of `area` whose pixels in scaled_ differ from those in before_
    // (the same area's pixels before the update): their bounding area.
    CellArea changedCells(CellArea area) const;
    // Draws again the cells that show `changed` of the image; those whose
    // pixels changed.
    CellArea redraw(const Image& image, PixelArea changed);
    void drawSymbols(CellArea area);
    Rgb nearestColour(Rgb colour) const;

    std::unique_ptr<Chafa> chafa_;
    bool symbolsMode_;
    CellPixels cell_;
    bool valid_ = false;
    Image source_;        // the last picture taken, at its native size
    SharpScaler scaler_;  // by area where it shrinks, so that thin lines stay
    Image scaled_;        // ... scaled to whole cells, as libchafa takes it, black below
    PixelSize pictureSize_;
    Image before_;  // the part of scaled_ an update redraws, as it was
    CellGrid symbols_;
    std::vector<Rgb> colours_;
};

}  // namespace kaleidra
