#pragma once
// Text the program printed in a graphics mode, as terminal characters over
// the picture: a prompt stays readable in block symbols as in sixel, at any
// size of the picture.

#include <vector>

#include "hosts/terminal/cell_grid.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

// The characters of a graphics frame's text grid that its pixels still show
// (printed, and not drawn over since), on the terminal cells where they stand
// in the picture at `place`. Each run of characters on a row is written
// whole from where its first character stands, in the colour it was printed
// in on colour 0, and covers the rest of its span; rows that meet in a small
// picture move down. Text mode has none.
std::vector<PlacedCell> textOverlay(const Frame& frame, const Placement& place, int terminalRows,
                                    int terminalColumns, bool utf8);

}  // namespace kaleidra
