#pragma once
// Where and how the emulated screen lands in the window: a 4:3 picture,
// letterboxed (render/letterbox.h), scaled sharply. Plain geometry, so it is
// tested without SDL.

#include "render/image.h"
#include "render/letterbox.h"

namespace kaleidra {

using Size = PixelSize;
using Area = PixelArea;

// The picture is 640x480 at scale 1, whatever the mode's native size.
inline constexpr Size kDisplayBaseSize{640, 480};
// The smallest window: at this size the text of every mode stays legible.
inline constexpr Size kMinimumWindowSize{640, 480};

// How many times each axis is first enlarged with nearest-neighbour: the
// smallest whole factor that reaches the picture's size, so the smoothing
// after it only shrinks, by less than one source pixel. 1 where the picture
// is smaller than the source.
Size sharpPrescale(Size source, Size picture);

// The window's inner size: `scale` times the base size when given (> 0),
// else the largest whole multiple that fits in `usable` (the desktop less its
// panels, with room for the title bar), never less than the minimum.
Size defaultWindowSize(Size usable, int scale);

}  // namespace kaleidra
