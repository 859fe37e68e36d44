#pragma once
// What the terminal can show: colours from the environment and its answers,
// the pixel method and the cell size from its answers to a few queries, and
// whether the locale lets it read UTF-8.

#include <optional>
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

struct TerminalSize {
    int rows = 0;
    int columns = 0;
    CellPixels cell;  // from the kernel; 0 when the terminal does not say
};

struct TerminalCapabilities {
    CellOutput output;
    PixelMethod method = PixelMethod::Symbols;
    CellPixels cell;
};

// A kitty graphics query, colour 255 of the palette, the SGR state after a
// 24-bit background (DECRQSS), the cell size in pixels, then the device
// attributes: every terminal answers the last, so its answer ends the wait.
// Without `askKitty` the kitty query is left out: tmux and screen take its
// sequence (an APC) for a window title.
std::string capabilityQuery(bool askKitty = true);

// Whether the terminal is a multiplexer's (tmux, screen), which shows no
// kitty images itself.
bool insideMultiplexer(const char* term, const char* tmux);

struct QueryReplies {
    bool complete = false;  // the device attributes came
    bool kitty = false;
    bool sixel = false;
    bool palette256 = false;  // it told colour 255's value
    bool trueColour = false;  // it kept the 24-bit background as set
    CellPixels cell;
};
QueryReplies parseQueryReplies(std::string_view bytes);

// Truecolor when COLORTERM says "truecolor" or "24bit" or the terminal kept
// a 24-bit colour; 256 colours when TERM ends in "256color" or the terminal
// has a colour 255; else the 16 standard colours.
ColourDepth chooseColourDepth(const char* term, const char* colorTerm, const QueryReplies& replies);

// The method the replies allow; `choice` ("symbols", "sixel", "kitty", or
// null/empty for the best) lets a user override a terminal that claims too much.
PixelMethod choosePixelMethod(const QueryReplies& replies, const char* choice);

// Why a terminal of this TERM cannot run the front end (it cannot move the
// cursor or show colours), or nothing when it can.
std::optional<std::string> unusableTerminal(const char* term);

// Whether the character set of the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool localeIsUtf8();

}  // namespace kaleidra
