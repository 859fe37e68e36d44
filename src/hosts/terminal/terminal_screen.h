#pragma once
// What the terminal shows of the frames it is given: each draw turns the
// screen as last drawn into the frame's, writing only what changed, in the
// layout the frame and the terminal's size call for.

#include <memory>
#include <string>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/cell_grid.h"
#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/picture_screen.h"
#include "hosts/terminal/text_screen.h"
#include "render/image.h"
#include "render/screen_changes.h"

namespace kaleidra {

// How a frame is drawn on the terminal.
enum class Layout {
    TextCells,       // text mode, one cell per character
    TextPicture,     // text mode as a picture (pixel graphics, a terminal too small or large)
    SymbolsPicture,  // block symbols and text over them
    PixelPicture,    // sixel or kitty images and text over them
};

class TerminalScreen {
public:
    explicit TerminalScreen(const TerminalCapabilities& capabilities);

    Layout layoutOf(const Frame& frame, const TerminalSize& size) const;

    // The bytes that show `frame` in the blink phase `blinkLit` on a
    // terminal of `size`, as one synchronized update: "" when the screen
    // already shows it.
    std::string draw(const Frame& frame, const TerminalSize& size, bool blinkLit);

    // Whether the screen needs another draw of the same frame to be whole.
    bool pending() const { return pictures_ && pictures_->pending(); }

    // The next draw starts on a cleared screen (after a resize or a stop).
    void clear() { clearPending_ = true; }
    // A key came: true when that changes the screen (a note goes).
    bool keyPressed();

private:
    double cellAspect(const TerminalSize& size) const;
    Placement picturePlace(const TerminalSize& size) const;
    void drawCells(const CellGrid& grid);
    void drawSymbolPicture(const Frame& frame, const ChangedRegion& changed,
                           const TerminalSize& size);

    TerminalCapabilities capabilities_;
    ScreenChanges changes_;  // what changed since the picture was last drawn
    ScreenChanges::Consumer pictureChanges_ = changes_.addConsumer();
    GraphicsPainter painter_;                  // block symbols
    std::unique_ptr<PictureScreen> pictures_;  // sixel or kitty; null for block symbols
    Image picture_;                            // the frame's pixels, drawn again into one buffer
    std::string out_;                          // what one draw changes, its buffer kept
    CellGrid shown_;                           // what the terminal shows, as cells
    Cursor shownCursor_;                       // ... and where its cursor shows
    CellGrid screen_;               // the next screen of a symbols picture, its buffer kept
    bool clearPending_ = false;     // the next draw starts on a cleared screen
    bool hiddenRowsNoted_ = false;  // the note on hidden rows was shown (once a run)
    bool noteShown_ = false;        // ... and is on the screen now
};

}  // namespace kaleidra
