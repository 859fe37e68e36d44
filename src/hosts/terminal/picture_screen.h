#pragma once
// A picture on the terminal as sixel or kitty images, with the text the
// program printed over it as terminal characters: each draw writes the
// cells whose pixels changed, those that text over them left, and the text
// that changed.

#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/pixel_protocol.h"
#include "render/image.h"

namespace kaleidra {

class PictureScreen {
public:
    PictureScreen(std::unique_ptr<PixelProtocol> protocol, CellPixels cell);

    // The terminal rows of `rows` a picture may take.
    int pictureRows(int rows) const { return protocol_->pictureRows(rows); }

    // Whether a picture has been drawn since the screen was last cleared.
    bool shown() const { return shown_; }
    // Whether the picture waits for the next draw (after the cells the
    // first one clears).
    bool pending() const { return pending_; }
    // Appends what removes the pictures before the screen is cleared; the
    // next draw is whole.
    void appendRemove(std::string& out);

    // Appends what shows `picture` (a frame at its native size, `changed`
    // since the last draw) at `place` in a terminal of `size`, `overlay`
    // over it.
    void draw(const Image& picture, const ChangedRegion& changed, const Placement& place,
              std::vector<PlacedCell> overlay, int terminalRows, int terminalColumns,
              CellOutput output, std::string& out);

private:
    std::unique_ptr<PixelProtocol> protocol_;
    GraphicsPainter painter_;
    bool shown_ = false;
    bool pending_ = false;
    bool cleared_ = false;                         // the cells under the first picture are cleared
    std::vector<PlacedCell> overlayShown_;         // the text written over the picture
    std::vector<int> overlayAt_, overlayShownAt_;  // per cell: its text's index, or -1
};

}  // namespace kaleidra
