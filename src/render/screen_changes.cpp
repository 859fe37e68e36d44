/*
 * Compares each frame with a kept copy of the one before and gathers the differing areas in one
 * pending region per consumer. take() compares first and replaces the copy last, so that
 * differences() has both screens at hand. regionFor() starts from the pending region and adds what
 * depends on the consumer alone, its blink phase and its cursor; it changes no state. drew()
 * records what was shown and empties the region, so it must follow regionFor() with the same look
 * and with no take() in between.
 */
#include "render/screen_changes.h"

#include <algorithm>
#include <array>

#include "render/changed_bands.h"
#include "render/frame_image.h"

namespace kaleidra {

namespace {

// differences() walks the kept frame with the new frame's sizes, so frames that differ in any of
// these must not reach it.
bool sameGeometry(const Frame& a, const Frame& b) {
    return a.mode == b.mode && a.isText == b.isText && a.width == b.width && a.height == b.height &&
           a.textRows == b.textRows && a.textColumns == b.textColumns;
}

}  // namespace

ScreenChanges::Consumer ScreenChanges::addConsumer() {
    // The id is an index; consumers are never removed, so it stays valid.
    consumers_.emplace_back();
    return consumers_.size() - 1;
}

void ScreenChanges::take(const Frame& frame) {
    if (!hasFrame_ || !sameGeometry(kept_.frame, frame)) {
        // Old regions may stay: regionFor() ignores them while `anything` is false, and drew()
        // clears them.
        for (Drawn& drawn : consumers_) drawn.anything = false;
    } else if (frame.version != 0 && frame.version == kept_.frame.version) {
        return;  // the display bumps the version on every change
    } else {
        // A frame of version 0 also comes here, and is compared in full even if it is the same as
        // before.
        const ChangedRegion changed = differences(frame);
        for (Drawn& drawn : consumers_) drawn.region.add(changed);
    }
    kept_.keep(frame);
    hasFrame_ = true;
    size_ = renderedSize(frame);
}

PixelArea ScreenChanges::cellArea(int row, int column) const {
    const Frame& frame = kept_.frame;
    if (frame.isText)
        return {column * kTextCellWidth, row * kTextCellHeight, kTextCellWidth, kTextCellHeight};
    // Without a text grid there are no cells, and the divisions below would be by zero.
    if (frame.textColumns <= 0 || frame.textRows <= 0) return {};
    // Text printed in a graphics mode: the cell's pixels, which the front
    // ends that write text over the picture also redraw.
    const int width = frame.width / frame.textColumns, height = frame.height / frame.textRows;
    // With 320 by 200 pixels and 40 by 25 cells, each cell is 8 by 8, and row 2, column 5 starts
    // at x 40, y 16.
    return {column * width, row * height, width, height};
}

// One area per row of cells, from its first changed cell to its last.
void ScreenChanges::addCellChanges(const Frame& frame, ChangedRegion& region) const {
    for (int row = 0; row < frame.textRows; ++row) {
        const TextCell* before = kept_.frame.cells + row * frame.textColumns;
        const TextCell* after = frame.cells + row * frame.textColumns;
        int first = 0, end = frame.textColumns;
        while (first < end && before[first] == after[first]) ++first;
        // Past this test the cell at `first` differs, so the scan back from the end stops there at
        // the latest and needs no bound.
        if (first == end) continue;
        while (before[end - 1] == after[end - 1]) --end;
        // Changes in columns 3 and 7 leave first at 3 and end at 8; the area takes in columns 3 to
        // 7, unchanged ones included.
        region.add(unite(cellArea(row, first), cellArea(row, end - 1)));
    }
}

// A palette entry that changed changes every pixel or cell that shows it.
void ScreenChanges::addPaletteChanges(const Frame& frame, ChangedRegion& region) const {
    // One flag for each value of a byte, so a pixel can index it unchecked.
    std::array<bool, 256> changed{};
    bool any = false;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        changed[i] = !(frame.palette[i] == kept_.frame.palette[i]);
        any = any || changed[i];
    }
    if (!any) return;
    if (frame.isText) {
        for (int row = 0; row < frame.textRows; ++row) {
            for (int column = 0; column < frame.textColumns; ++column) {
                // The new frame is enough: a cell that has just left a changed colour has a new
                // attribute, which addCellChanges() covers.
                const std::uint8_t attribute = frame.cell(row, column).attribute;
                if (changed[static_cast<std::size_t>(textForeground(attribute))] ||
                    changed[static_cast<std::size_t>(textBackground(attribute))])
                    region.add(cellArea(row, column));
            }
        }
        return;
    }
    // The picture gets a single box around all affected pixels, so two in opposite corners give
    // the whole picture.
    PixelArea shows;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.width;
        int first = 0, end = frame.width;
        while (first < end && !changed[row[first]]) ++first;
        if (first == end) continue;
        while (!changed[row[end - 1]]) --end;
        shows = unite(shows, {first, y, end - first, 1});
    }
    region.add(shows);
}

ChangedRegion ScreenChanges::differences(const Frame& frame) const {
    ChangedRegion region;
    if (!frame.isText) {
        const PictureRows<std::uint8_t> before(kept_.frame.pixels, frame.width, frame.height);
        const PictureRows<std::uint8_t> after(frame.pixels, frame.width, frame.height);
        // Two changes a text row apart are two areas.
        const int joinRows = frame.textRows > 0 ? frame.height / frame.textRows : 8;
        // joinRows is the height of a text row: 200 lines in 25 rows give 8.
        for (const PixelArea& area : changedBands(before, after, joinRows)) region.add(area);
    }
    // Needed in graphics modes too, where a cell can change while the frame's pixels stay the
    // same.
    addCellChanges(frame, region);
    addPaletteChanges(frame, region);
    return region;
}

ChangedRegion ScreenChanges::blinkingCells() const {
    ChangedRegion region;
    const Frame& frame = kept_.frame;
    for (int row = 0; row < frame.textRows; ++row) {
        int first = -1, last = -1;
        for (int column = 0; column < frame.textColumns; ++column) {
            if (!textBlinks(frame.cell(row, column).attribute)) continue;
            if (first < 0) first = column;
            last = column;
        }
        if (first >= 0) region.add(unite(cellArea(row, first), cellArea(row, last)));
    }
    return region;
}

// Both regionFor() and drew() decide by this, so what is compared is what was recorded.
bool ScreenChanges::cursorShown(ScreenLook look) const {
    return kept_.frame.isText && look.cursor && kept_.frame.cursorVisible;
}

ChangedRegion ScreenChanges::regionFor(Consumer consumer, ScreenLook look) const {
    if (!hasFrame_) return {};
    const Drawn& drawn = consumers_[consumer];
    if (!drawn.anything) return ChangedRegion({0, 0, size_.width, size_.height});
    // A copy, so asking again before drew() still gives the pending changes.
    ChangedRegion region = drawn.region;
    const Frame& frame = kept_.frame;
    // Cells that stopped blinking have a new attribute and are in the region already.
    if (frame.isText && look.blinkLit != drawn.look.blinkLit) region.add(blinkingCells());
    const bool shown = cursorShown(look);
    // A cursor that moves while hidden needs no drawing.
    const bool moved =
        shown != drawn.cursorShown ||
        (shown && (frame.cursorRow != drawn.cursorRow || frame.cursorColumn != drawn.cursorColumn));
    if (moved) {
        // The old place is the one this consumer drew, not the previous frame's, since it may have
        // skipped frames in between.
        if (drawn.cursorShown) region.add(cellArea(drawn.cursorRow, drawn.cursorColumn));
        if (shown) region.add(cellArea(frame.cursorRow, frame.cursorColumn));
    }
    return region;
}

void ScreenChanges::drew(Consumer consumer, ScreenLook look) {
    if (!hasFrame_) return;
    Drawn& drawn = consumers_[consumer];
    drawn.anything = true;
    drawn.look = look;
    drawn.cursorShown = cursorShown(look);
    drawn.cursorRow = kept_.frame.cursorRow;
    drawn.cursorColumn = kept_.frame.cursorColumn;
    // Changes taken since regionFor() would be lost here without having been drawn.
    drawn.region.clear();
}

void ScreenChanges::forget(Consumer consumer) {
    consumers_[consumer].anything = false;
    consumers_[consumer].region.clear();
}

}  // namespace kaleidra
