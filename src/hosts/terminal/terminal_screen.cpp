/*
 * Turns each frame into the escape bytes that take the terminal from what it last showed to that
 * frame. A draw picks a layout from the frame's kind, the graphics method and the terminal's size,
 * then sends cells through a comparison with shown_, or pixels through pictures_, both gathering
 * in out_. What gathers there, or a changed cursor, is wrapped as one update. The caller must
 * write every returned string, since shown_ and the change record already count it as on the
 * screen.
 */
#include "hosts/terminal/terminal_screen.h"

#include <algorithm>

#include "hosts/terminal/escape_sequences.h"
#include "hosts/terminal/text_overlay.h"
#include "machine/adapter/modes.h"
#include "render/frame_image.h"

namespace kaleidra {

namespace {

// With pixel graphics, a text screen at least this much larger as a
// picture than as one cell per character is drawn as the picture.
constexpr double kEnlargedTextScreen = 1.5;

// Null stands for block symbols, and the layout choice and each use of pictures_ depend on that.
std::unique_ptr<PictureScreen> makePictureScreen(const TerminalCapabilities& capabilities) {
    switch (capabilities.method) {
        case PixelMethod::Sixel:
            return std::make_unique<PictureScreen>(makeSixelProtocol(capabilities.cell),
                                                   capabilities.cell);
        case PixelMethod::Kitty:
            return std::make_unique<PictureScreen>(makeKittyProtocol(), capabilities.cell);
        case PixelMethod::Symbols:
            break;
    }
    return nullptr;
}

}  // namespace

TerminalScreen::TerminalScreen(const TerminalCapabilities& capabilities)
    : capabilities_(capabilities),
      painter_(capabilities.output.utf8),
      pictures_(makePictureScreen(capabilities)) {}

double TerminalScreen::cellAspect(const TerminalSize& size) const {
    // With pixel graphics this is the same cell size that the picture screen was built with. A 10
    // by 20 cell gives 2.0, also the fallback when the size is unknown.
    const CellPixels cell = pictures_ ? capabilities_.cell : size.cell;
    return cell.width > 0 && cell.height > 0 ? static_cast<double>(cell.height) / cell.width : 2.0;
}

// Where a picture goes: as large as fits at 4:3.
Placement TerminalScreen::picturePlace(const TerminalSize& size) const {
    const int rows = pictures_ ? pictures_->pictureRows(size.rows) : size.rows;
    return fitPicture(rows, size.columns, cellAspect(size));
}

Layout TerminalScreen::layoutOf(const Frame& frame, const TerminalSize& size) const {
    if (!frame.isText) return pictures_ ? Layout::PixelPicture : Layout::SymbolsPicture;
    if (!pictures_) return Layout::TextCells;
    const bool fits = size.rows >= frame.textRows && size.columns >= frame.textColumns;
    // For 25 text rows the limit is 37.5: a picture 37 rows high leaves the text in cells, one of
    // 38 replaces them.
    const bool enlarged = picturePlace(size).rows >= kEnlargedTextScreen * frame.textRows;
    return fits && !enlarged ? Layout::TextCells : Layout::TextPicture;
}

// Only the flag changes here; the note leaves the screen at the next draw, which the caller has to
// schedule on true.
bool TerminalScreen::keyPressed() {
    if (!noteShown_) return false;
    // The note on hidden rows has been seen: the row is the screen's again.
    noteShown_ = false;
    return true;
}

std::string TerminalScreen::draw(const Frame& frame, const TerminalSize& size, bool blinkLit) {
    const Layout layout = layoutOf(frame, size);
    const bool picture = layout == Layout::TextPicture || layout == Layout::PixelPicture;
    out_.clear();
    // Comparing cells cannot reveal leftover pixels, so going from a picture to cells clears the
    // screen as well. Attributes are reset first because a terminal may clear with the current
    // background colour, and shown_ is emptied to match.
    if (clearPending_ || (pictures_ && pictures_->shown() && !picture)) {
        if (pictures_) pictures_->appendRemove(out_);
        appendEscape(out_, Escape::ResetAttributes);
        appendEscape(out_, Escape::ClearScreen);
        clearPending_ = false;
        shown_ = CellGrid{};
    }
    if (pictures_ && !picture) pictures_->appendRemove(out_);
    // Blanks old text before the first picture; later pictures leave the cells to pictures_.
    if (picture && !pictures_->shown()) drawCells(CellGrid(size.rows, size.columns));
    // What changed since a picture was last drawn, as the render layer
    // tracks it: nothing is lost however many frames were never drawn.
    changes_.take(frame);
    const ScreenLook look{blinkLit, layout == Layout::TextPicture};
    // Asked before drew() below, which records this frame and look as drawn.
    const ChangedRegion changed = changes_.regionFor(pictureChanges_, look);
    // This layout leaves picture_ unrendered, so the record cannot count the frame as drawn there.
    if (layout == Layout::TextCells) {
        changes_.forget(pictureChanges_);
    } else {
        changes_.drew(pictureChanges_, look);
    }
    Cursor cursor;
    switch (layout) {
        case Layout::TextCells: {
            // The note is allowed until first shown and while it stays up. After a key,
            // hiddenRowsNoted_ is true and noteShown_ false, so it does not return.
            const TextWindow window =
                textWindow(frame, size.rows, size.columns, !hiddenRowsNoted_ || noteShown_);
            drawCells(textScreenGrid(frame, blinkLit, size.rows, size.columns, window,
                                     capabilities_.output.utf8));
            noteShown_ = window.noted;
            hiddenRowsNoted_ = hiddenRowsNoted_ || window.noted;
            if (frame.cursorVisible) cursor = window.cursorAt(frame);
            break;
        }
        case Layout::TextPicture:
            // The terminal's own cursor is not placed in this layout; the picture contains the
            // frame's.
            renderFrame(frame, picture_, blinkLit, blinkLit);
            pictures_->draw(picture_, changed, picturePlace(size), {}, size.rows, size.columns,
                            capabilities_.output, out_);
            break;
        case Layout::SymbolsPicture:
            drawSymbolPicture(frame, changed, size);
            break;
        case Layout::PixelPicture: {
            const Placement place = picturePlace(size);
            renderFrame(frame, picture_);
            pictures_->draw(
                picture_, changed, place,
                textOverlay(frame, place, size.rows, size.columns, capabilities_.output.utf8),
                size.rows, size.columns, capabilities_.output, out_);
            break;
        }
    }
    if (out_.empty() && cursor == shownCursor_) return {};
    std::string update = escape(Escape::BeginUpdate);
    appendEscape(update, Escape::HideCursor);
    update += out_;
    if (cursor.visible) {
        // Terminal positions count from 1, so row 0, column 0 is sent as 1, 1.
        appendEscape(update, Escape::CursorTo, {cursor.row + 1, cursor.column + 1});
        appendEscape(update, Escape::ShowCursor);
    }
    appendEscape(update, Escape::EndUpdate);
    shownCursor_ = cursor;
    return update;
}

void TerminalScreen::drawCells(const CellGrid& grid) {
    // Compared before shown_ is replaced, or no difference would be found.
    appendGridChanges(shown_, grid, capabilities_.output, out_);
    shown_ = grid;
}

// The picture's cells and the text over them, written where they changed.
void TerminalScreen::drawSymbolPicture(const Frame& frame, const ChangedRegion& changed,
                                       const TerminalSize& size) {
    const Placement place = picturePlace(size);
    renderFrame(frame, picture_);
    const ModeInfo* mode = findMode(frame.mode);
    // An unknown mode offers all 256 palette entries; the clamp turns a count of 0 into 1 and
    // keeps the range within 256.
    const int count = mode != nullptr ? std::clamp(mode->attributeCount, 1, 256) : 256;
    painter_.setColours(std::vector<Rgb>(frame.palette.begin(), frame.palette.begin() + count));
    painter_.update(picture_, place, changed);
    if (screen_.rows != size.rows || screen_.columns != size.columns) {
        screen_ = CellGrid(size.rows, size.columns);
    } else {
        // Wiped each time, so overlay text from the previous frame does not linger.
        std::fill(screen_.cells.begin(), screen_.cells.end(), ScreenCell{});
    }
    const CellGrid& symbols = painter_.symbols();
    for (int row = 0; row < symbols.rows; ++row) {
        // On 80 columns, a place at row 2, column 10 puts the first symbol at index 170. The
        // placement must keep the whole grid inside the screen.
        std::copy_n(symbols.cells.begin() + row * symbols.columns, symbols.columns,
                    screen_.cells.begin() + (place.row + row) * screen_.columns + place.column);
    }
    // Laid after the symbols, so text wins where both want a cell.
    for (const PlacedCell& text :
         textOverlay(frame, place, size.rows, size.columns, capabilities_.output.utf8)) {
        screen_.at(text.row, text.column) = text.cell;
    }
    drawCells(screen_);
}

}  // namespace kaleidra
