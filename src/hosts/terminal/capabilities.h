#pragma once
// What the terminal can show: colours from the environment, the pixel method
// and the cell size from its answers to a few queries.

#include <string>
#include <string_view>

#include "hosts/terminal/cell_grid.h"

namespace kaleidra {

enum class PixelMethod { Symbols, Sixel, Kitty };

// The size of one character cell in pixels; 0 where the terminal did not say.
struct CellPixels {
    int width = 0;
    int height = 0;
};

struct TerminalCapabilities {
    ColourDepth depth = ColourDepth::Standard16;
    PixelMethod method = PixelMethod::Symbols;
    CellPixels cell;
};

// COLORTERM names 24-bit colour as "truecolor" or "24bit".
ColourDepth colourDepthFrom(const char* colorTerm);

// A kitty graphics query, the cell size in pixels, then the device
// attributes: every terminal answers the last, so its answer ends the wait.
std::string capabilityQuery();

struct QueryReplies {
    bool complete = false;  // the device attributes came
    bool kitty = false;
    bool sixel = false;
    CellPixels cell;
};
QueryReplies parseQueryReplies(std::string_view bytes);

// The method the replies allow; `choice` ("symbols", "sixel", "kitty", or
// null/empty for the best) lets a user override a terminal that claims too much.
PixelMethod choosePixelMethod(const QueryReplies& replies, const char* choice);

}  // namespace kaleidra
