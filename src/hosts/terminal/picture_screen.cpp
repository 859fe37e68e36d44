/*
 * Keeps a picture and the text over it up to date on the terminal by writing what differs from the
 * last draw. draw() gathers the cells to redraw into one rectangle, from the painter's changes and
 * from text that came, changed or went, has the protocol append that image, and then writes the
 * text. overlayShown_ and shown_ carry the state between draws; appendRemove() resets it, and a
 * protocol that clears first needs draw() called twice before its picture appears.
 */
#include "hosts/terminal/picture_screen.h"

#include <algorithm>

namespace kaleidra {

CellArea unite(CellArea a, CellArea b) {
    // An empty area is passed over, since its corner at 0, 0 would otherwise stretch the result.
    // Uniting {1, 2, 1, 1} with {4, 0, 1, 3} gives {1, 0, 4, 3}, which also takes in cells of
    // neither.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int top = std::min(a.row, b.row), left = std::min(a.column, b.column);
    const int bottom = std::max(a.row + a.rows, b.row + b.rows);
    const int right = std::max(a.column + a.columns, b.column + b.columns);
    return {top, left, bottom - top, right - left};
}

PictureScreen::PictureScreen(std::unique_ptr<PixelProtocol> protocol, CellPixels cell)
    : protocol_(std::move(protocol)), painter_(cell) {}

void PictureScreen::appendRemove(std::string& out) {
    if (shown_) protocol_->appendRemoveAll(out);
    shown_ = false;
    cleared_ = false;
}

void PictureScreen::draw(const Image& picture, const ChangedRegion& changed, const Placement& place,
                         std::vector<PlacedCell> overlay, int terminalRows, int terminalColumns,
                         CellOutput output, std::string& out) {
    pending_ = false;
    // This call appends nothing and keeps nothing of the picture: the caller sees pending() and
    // must call again with it. cleared_ lets that second call through.
    if (!shown_ && protocol_->clearsBeforeFirstPicture() && !cleared_) {
        cleared_ = true;
        pending_ = true;
        return;
    }
    // Nothing of an earlier draw counts any more, so all the overlay is taken as new text.
    if (!shown_) {
        painter_.forget();
        overlayShown_.clear();
    }
    CellArea redrawn = painter_.update(picture, place, changed);
    const auto inPicture = [&](const PlacedCell& text) {
        return text.row >= place.row && text.row < place.row + place.rows &&
               text.column >= place.column && text.column < place.column + place.columns;
    };
    // Which text stands where, now and before, so that each cell is looked
    // up once.
    const auto cellsAt = [&](const std::vector<PlacedCell>& cells, std::vector<int>& at) {
        // A cell at row 2, column 5 of 80 columns has index 165. Positions must lie inside the
        // given terminal size, those kept from the last draw too, so a change of size needs
        // appendRemove() first.
        at.assign(static_cast<std::size_t>(terminalRows * terminalColumns), -1);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            at[static_cast<std::size_t>(cells[i].row * terminalColumns + cells[i].column)] =
                static_cast<int>(i);
        }
    };
    cellsAt(overlay, overlayAt_);
    cellsAt(overlayShown_, overlayShownAt_);
    const auto indexOf = [&](const std::vector<int>& at, const PlacedCell& placed) {
        return at[static_cast<std::size_t>(placed.row * terminalColumns + placed.column)];
    };
    const auto shownBefore = [&](const PlacedCell& now) {
        const int before = indexOf(overlayShownAt_, now);
        return before >= 0 && overlayShown_[static_cast<std::size_t>(before)] == now;
    };
    // Text that went away: the picture again beneath it, or a blank beside it.
    std::vector<PlacedCell> text;
    for (const PlacedCell& old : overlayShown_) {
        if (indexOf(overlayAt_, old) >= 0) continue;
        if (inPicture(old)) {
            redrawn =
                unite(redrawn, CellArea{old.row - place.row, old.column - place.column, 1, 1});
        } else {
            text.push_back({old.row, old.column, ScreenCell{}});
        }
    }
    // A picture that shows through text has the text's cells filled in it:
    // those that come or change are drawn again.
    std::vector<PlacedCell> covers;
    const bool showsThrough = protocol_->showsThroughText();
    if (showsThrough) {
        for (const PlacedCell& now : overlay) {
            if (!inPicture(now)) continue;
            const PlacedCell relative{now.row - place.row, now.column - place.column, now.cell};
            // Unchanged text is listed too: the united rectangle may span it, and the protocol may
            // widen the area to the whole picture.
            covers.push_back(relative);
            if (!shownBefore(now)) {
                redrawn = unite(redrawn, CellArea{relative.row, relative.column, 1, 1});
            }
        }
    }
    if (!redrawn.empty()) {
        protocol_->appendImage({painter_.scaled(), painter_.cellPixels(), place}, redrawn, covers,
                               out);
    }
    // Text the image painted over is written again.
    const int reach = protocol_->rowsReachedBelow();
    const auto inRedrawn = [&](const PlacedCell& placed) {
        const int row = placed.row - place.row, column = placed.column - place.column;
        // With a reach of 1, an image of rows 2 to 4 also touches text in row 5, even where that
        // row is below the picture.
        return !redrawn.empty() && row >= redrawn.row && row < redrawn.row + redrawn.rows + reach &&
               column >= redrawn.column && column < redrawn.column + redrawn.columns;
    };
    for (const PlacedCell& now : overlay) {
        if (!shownBefore(now) || (!showsThrough && inRedrawn(now))) text.push_back(now);
    }
    // Comes after the image, which would otherwise paint over the text just written.
    appendCells(text, output, out);
    // shownBefore() reads overlayShown_, so it is replaced only once the loops are done.
    overlayShown_ = std::move(overlay);
    shown_ = true;
}

}  // namespace kaleidra
