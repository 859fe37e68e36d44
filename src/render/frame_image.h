#pragma once
// Turns a frame into 32-bit pixels at the mode's native size: graphics modes
// one pixel per attribute, text mode 9x16 cells (720x400 for 80 columns).
// The window, the terminal and the screenshot all draw through here.

#include <vector>

#include "machine/adapter/frame.h"
#include "render/image.h"

namespace kaleidra {

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;

// The size renderFrame draws the frame at.
PixelSize renderedSize(const Frame& frame);

// Draws the frame into `out`, which must have renderedSize(frame).
// `blinkVisible` picks the blink phase: when false, characters with the blink
// bit show only their background. The cursor is drawn only if `showCursor`
// and the frame has it turned on.
void renderFrame(const Frame& frame, const PixelRows& out, bool blinkVisible = true,
                 bool showCursor = false);

// The same into `image`, resized to fit and keeping its buffer.
void renderFrame(const Frame& frame, Image& image, bool blinkVisible = true,
                 bool showCursor = false);

// Draws at least `areas` of the frame into `out`, which holds the frame's
// picture as it was and must have renderedSize(frame): text redraws the
// cells the areas touch, graphics the whole frame (it expands faster than it
// could be cut up). What a front end sends on when a few cells changed.
void renderFrameAreas(const Frame& frame, const PixelRows& out, const std::vector<PixelArea>& areas,
                      bool blinkVisible = true, bool showCursor = false);

// The ways graphics frames are expanded, the fastest the processor has
// chosen at start. All give the same pixels.
enum class FramePath {
    Generic,  // any processor: pairs of palette words for 16 colours, doubled words for more
    Ssse3,    // byte shuffles for 16 colours
    Avx2,     // wider byte shuffles for 16 colours, bit-field extracts for more
    Vbmi,     // AVX-512 byte permutes over all 256 colours
};
const char* framePathName(FramePath path);
bool processorHas(FramePath path);
FramePath framePath();
// Makes renderFrame take `path` (the benchmark and the tests compare them);
// false, and nothing changed, if this processor lacks it.
bool forceFramePath(FramePath path);

}  // namespace kaleidra
