#pragma once
// A frame with its own copy of the screen's contents, for whoever shows or
// records it after the display has moved on (a redraw on resize, a blink
// turn, a recording's next frame).

#include <cstdint>
#include <vector>

#include "machine/adapter/frame.h"

namespace kaleidra {

struct KeptFrame {
    Frame frame;
    std::vector<TextCell> cells;
    std::vector<std::uint8_t> pixels;

    void keep(const Frame& source) {
        frame = source;
        cells.assign(source.cells, source.cells + source.textRows * source.textColumns);
        frame.cells = cells.data();
        if (source.isText) {
            pixels.clear();
            frame.pixels = nullptr;
        } else {
            pixels.assign(source.pixels, source.pixels + source.width * source.height);
            frame.pixels = pixels.data();
        }
    }
};

}  // namespace kaleidra
