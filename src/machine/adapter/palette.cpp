/*
 * Builds the starting DAC for a mode and converts colours between their encodings. Colour numbers,
 * EGA values and 18-bit values all become 6-bit triples, and toRgb widens those to 8 bits for
 * display. The functions share no mutable state, so they can be called in any order.
 */
#include "machine/adapter/palette.h"

namespace kaleidra {

namespace {

// The standard 256-colour layout: 16 colours, 16 greys, then rings of 24
// hues at three brightnesses, each at three saturations, then black.
Dac vgaDefaultDac() {
    Dac dac{};
    for (int i = 0; i < 16; ++i) dac[i] = standardDacColour(i);
    // Grey levels are 6-bit too, and fill entries 16 to 31.
    constexpr std::array<std::uint8_t, 16> greys{0,  5,  8,  11, 14, 17, 20, 24,
                                                 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) dac[16 + i] = {greys[i], greys[i], greys[i]};

    // Each ring walks blue -> magenta -> red -> yellow -> green -> cyan -> blue
    // through five levels of a component; the rows are (r, g, b) indices.
    constexpr std::array<std::array<int, 3>, 24> ring{{
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    }};
    // Indexed by brightness, then saturation, then the ring's 0-4 level. Hue {0, 0, 4} gives {0,
    // 0, 63} in the first row and the paler {31, 31, 63} in the second.
    constexpr std::array<std::array<std::array<std::uint8_t, 5>, 3>, 3> levels{{
        {{{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}}},
        {{{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}}},
        {{{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}}},
    }};
    // The nine rings take 9 * 24 = 216 entries, so index ends at 248, within the table.
    int index = 32;
    for (const auto& brightness : levels) {
        for (const auto& level : brightness) {
            for (const auto& hue : ring) {
                dac[index++] = {level[hue[0]], level[hue[1]], level[hue[2]]};
            }
        }
    }
    return dac;  // 248-255 stay black
}

}  // namespace

Rgb6 standardDacColour(int index) {
    static constexpr std::array<Rgb6, 16> colours{{
        {0, 0, 0},
        {0, 0, 42},
        {0, 42, 0},
        {0, 42, 42},
        {42, 0, 0},
        {42, 0, 42},
        {42, 21, 0},
        {42, 42, 42},
        {21, 21, 21},
        {21, 21, 63},
        {21, 63, 21},
        {21, 63, 63},
        {63, 21, 21},
        {63, 21, 63},
        {63, 63, 21},
        {63, 63, 63},
    }};
    // The mask wraps out-of-range numbers instead of reading past the table: 16 gives black, -1
    // gives entry 15.
    return colours[static_cast<unsigned>(index) & 15u];
}

Rgb6 egaDacColour(int value) {
    // A component sums its two bits, giving 0, 21, 42 or 63. Value 20 sets bits 2 and 4, hence
    // {42, 21, 0}, the standard brown.
    auto level = [value](int primaryBit, int secondaryBit) {
        return static_cast<std::uint8_t>(((value >> primaryBit) & 1) * 42 +
                                         ((value >> secondaryBit) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

Rgb6 rgb18Color(std::uint32_t value) {
    // Red sits in the lowest byte. Bits 6 and 7 of each byte are dropped, so a red of 64 becomes
    // 0.
    return {static_cast<std::uint8_t>(value & 63u), static_cast<std::uint8_t>((value >> 8) & 63u),
            static_cast<std::uint8_t>((value >> 16) & 63u)};
}

std::array<int, 3> cgaPaletteSet(int set) {
    // Entries are standard colour numbers, not DAC levels; any set other than 0 gets the second
    // list.
    if (set == 0) return {2, 4, 6};  // green, red, brown
    return {3, 5, 7};                // cyan, magenta, white
}

Dac defaultDac(int mode) {
    Dac dac{};
    switch (mode) {
        case 1: {
            const auto set = cgaPaletteSet(1);
            // Attribute 0 keeps the black from initialisation, hence the shift by one.
            for (int i = 0; i < 3; ++i) dac[1 + i] = standardDacColour(set[i]);
            break;
        }
        case 2:
            dac[1] = standardDacColour(15);
            break;
        case 9: {
            // Entry 6 is 20 rather than 6, which would give {42, 42, 0} instead of brown.
            constexpr std::array<int, 16> values{0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};
            for (int i = 0; i < 16; ++i) dac[i] = egaDacColour(values[i]);
            break;
        }
        case 13:
            return vgaDefaultDac();
        default:
            for (int i = 0; i < 16; ++i) dac[i] = standardDacColour(i);
            break;
    }
    return dac;
}

std::uint8_t dacTo8Bit(std::uint8_t level) {
    // Adding 31, half of 63 rounded down, makes the division round to nearest: 42 gives 10741 / 63
    // = 170. Levels must not exceed 63, or the result wraps in 8 bits.
    return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

Rgb toRgb(Rgb6 colour) { return {dacTo8Bit(colour.r), dacTo8Bit(colour.g), dacTo8Bit(colour.b)}; }

}  // namespace kaleidra
