#pragma once
// What changed on the screen since each consumer (the window, the terminal,
// each of the page's two blink phases, ...) last drew it, so that a
// consumer that draws less often than frames come, or skips some, redraws
// everything that changed in between and nothing else.
//
// Use: one ScreenChanges per front end, a Consumer for each picture it
// keeps. Whenever the front end is about to draw (never need it be more
// often), take() the screen as it is now; then for each consumer
//     const ChangedRegion region = changes.regionFor(id, look);
//     ... render changes.frame(), send the pixels of region.areas() ...
//     changes.drew(id, look);
// The areas are in the pixels of renderFrame (renderedSize of the frame);
// a consumer whose picture was lost (resized, a texture gone) calls
// forget() and gets the whole screen next.
//
// A change is what makes renderFrame draw a pixel differently: a colour
// index, a character or its attribute, a palette entry in use, a new mode
// or size (everything), and per consumer its own blink phase (the blinking
// characters) and cursor (the cell it leaves and the one it comes to).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/adapter/frame.h"
#include "render/changed_region.h"
#include "render/kept_frame.h"

namespace kaleidra {

// How a consumer draws the screen: renderFrame's blinkVisible and
// showCursor.
struct ScreenLook {
    bool blinkLit = true;
    bool cursor = false;
    bool operator==(const ScreenLook&) const = default;
};

class ScreenChanges {
public:
    using Consumer = std::size_t;

    // A consumer that has drawn nothing yet: its first region is the whole
    // screen.
    Consumer addConsumer();

    // The screen as it is now; a copy is kept. What differs from the screen
    // taken before goes into every consumer's region.
    void take(const Frame& frame);
    bool hasFrame() const { return hasFrame_; }
    // The screen taken last, valid until the next take().
    const Frame& frame() const { return kept_.frame; }
    PixelSize size() const { return size_; }

    // What `consumer` must draw again to show frame() in `look`.
    ChangedRegion regionFor(Consumer consumer, ScreenLook look) const;
    // `consumer` has drawn frame() in `look`: its region starts afresh.
    void drew(Consumer consumer, ScreenLook look);
    // The consumer's picture is gone: its next region is the whole screen.
    void forget(Consumer consumer);

private:
    struct Drawn {
        bool anything = false;  // false: the next region is the whole screen
        ScreenLook look;
        bool cursorShown = false;
        int cursorRow = 0, cursorColumn = 0;
        ChangedRegion region;  // changes of the screen since it drew
    };

    ChangedRegion differences(const Frame& frame) const;
    PixelArea cellArea(int row, int column) const;
    void addCellChanges(const Frame& frame, ChangedRegion& region) const;
    void addPaletteChanges(const Frame& frame, ChangedRegion& region) const;
    ChangedRegion blinkingCells() const;
    bool cursorShown(ScreenLook look) const;

    KeptFrame kept_;
    bool hasFrame_ = false;
    PixelSize size_;
    std::vector<Drawn> consumers_;
};

}  // namespace kaleidra
