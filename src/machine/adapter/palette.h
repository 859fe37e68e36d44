#pragma once
// Colours of the emulated adapter: the 6-bit DAC values behind every
// attribute, and the default palettes of each mode.

#include <array>
#include <cstdint>

#include "machine/adapter/frame.h"
#include "machine/adapter/modes.h"

namespace kaleidra {

struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;  // 0-63 each
    bool operator==(const Rgb6&) const = default;
};

using Dac = std::array<Rgb6, 256>;

// The 16 standard colours: black, blue, green, cyan, red, magenta, brown,
// light grey, dark grey and the bright versions of the first seven.
Rgb6 standardDacColour(int index);

// An EGA colour value: bits 0-2 are blue, green, red at two thirds, bits 3-5
// the same at one third.
Rgb6 egaDacColour(int value);

// 65536 * blue + 256 * green + red, each 0-63.
Rgb6 rgb18Color(std::uint32_t value);

// The mode's palette as setScreenMode leaves it. Mode 1 starts with palette
// set 1; the text colours of mode 0 are the 16 standard colours.
Dac defaultDac(int mode);

// The colours of mode 1's palette sets (attributes 1-3).
std::array<int, 3> cgaPaletteSet(int set);

// 6-bit DAC level to 8 bits, rounded: v * 255 / 63.
std::uint8_t dacTo8Bit(std::uint8_t level);
Rgb toRgb(Rgb6 colour);

}  // namespace kaleidra
