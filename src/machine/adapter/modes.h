#pragma once
// The screen modes of the emulated adapter and which adapter offers which.

#include <optional>
#include <string_view>

namespace kaleidra {

enum class Adapter { Cga, Ega, Vga };

std::optional<Adapter> adapterFromName(std::string_view name);

// How a mode's palette values are written.
enum class PaletteKind {
    None,        // text mode: no palette values
    Standard16,  // a colour number 0-15
    Ega64,       // an EGA colour value 0-63 (bits rgbRGB)
    Rgb18,       // 65536 * blue + 256 * green + red, each 0-63
};

struct ModeInfo {
    int mode;
    bool isText;
    int width, height;   // pixels (text mode: 80 x 25 cells at 9 x 16)
    int attributeCount;  // graphics: attributes 0 .. count-1
    int defaultForeground;
    PaletteKind paletteKind;
    double defaultAspect;  // pixel aspect for circles; 0 in text mode
    int textColumns, textRows;
    int cellHeight;  // pixel rows per text row (graphics modes)
};

// The mode's description, or nothing for a number that is no mode at all.
const ModeInfo* findMode(int mode);

// The modes an adapter offers, one bit per mode number. Tests may build other
// sets (an adapter with mode 12 but not mode 9).
using ModeSet = unsigned;
ModeSet modesOf(Adapter adapter);
inline bool offers(ModeSet modes, int mode) {
    return mode >= 0 && mode < 32 && ((modes >> mode) & 1u);
}
inline constexpr ModeSet modeBit(int mode) { return 1u << mode; }

}  // namespace kaleidra
