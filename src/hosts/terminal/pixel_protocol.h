#pragma once
// How a picture of pixels reaches the terminal: the sixel and the kitty
// protocol, each in a file of its own behind this interface. The picture
// screen decides which cells to draw again; a protocol writes them.

#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/cell_grid.h"
#include "render/image.h"

namespace kaleidra {

// Cells of a picture, counted from its top left.
struct CellArea {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    bool empty() const { return rows <= 0 || columns <= 0; }
    bool operator==(const CellArea&) const = default;
};

// The smallest area that holds both.
CellArea unite(CellArea a, CellArea b);

// The picture as a protocol takes it: scaled to whole cells of `cell`
// pixels, with at least five black rows below it (a sixel band may reach
// into them), placed at `place` on the terminal.
struct CellPicture {
    const Image& pixels;
    CellPixels cell;
    Placement place;
};

class PixelProtocol {
public:
    virtual ~PixelProtocol() = default;

    // The terminal rows of `rows` a picture may take.
    virtual int pictureRows(int rows) const = 0;
    // Whether the picture shows through text written over it. Then the
    // cells under text are filled in the picture with the text's
    // background, and a change of that text draws its cell again.
    virtual bool showsThroughText() const = 0;
    // Rows of cells below an image that it paints over: the text there is
    // written again after it.
    virtual int rowsReachedBelow() const = 0;
    // Whether the cells cleared for the first picture must go in an update
    // of their own, the picture in the next.
    virtual bool clearsBeforeFirstPicture() const = 0;

    // Appends an image of `area` of the picture, with the cursor moved to
    // it; `covers` is the text over the picture, counted from its top left.
    virtual void appendImage(const CellPicture& picture, CellArea area,
                             const std::vector<PlacedCell>& covers, std::string& out) = 0;
    // Appends what removes every image before the screen is cleared, and
    // forgets them.
    virtual void appendRemoveAll(std::string& out) = 0;
};

std::unique_ptr<PixelProtocol> makeSixelProtocol(CellPixels cell);
std::unique_ptr<PixelProtocol> makeKittyProtocol();

}  // namespace kaleidra
