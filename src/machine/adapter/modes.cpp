/*
 * Describes the screen modes from one constant table and sorts them into bit sets by adapter.
 * Pointers handed out by findMode lead into that table, so they stay valid for the whole run and
 * nobody frees them.
 */
#include "machine/adapter/modes.h"

#include <array>

namespace kaleidra {

namespace {

// The aspects fit a 4:3 screen, 4/3 * height / width: 640 x 350 gives 35/48.
constexpr std::array<ModeInfo, 7> kModes{{
    {0, true, 720, 400, 16, 7, PaletteKind::None, 0.0, 80, 25, 16},
    {1, false, 320, 200, 4, 3, PaletteKind::Standard16, 5.0 / 6.0, 40, 25, 8},
    {2, false, 640, 200, 2, 1, PaletteKind::Standard16, 5.0 / 12.0, 80, 25, 8},
    {7, false, 320, 200, 16, 15, PaletteKind::Standard16, 5.0 / 6.0, 40, 25, 8},
    {9, false, 640, 350, 16, 15, PaletteKind::Ega64, 35.0 / 48.0, 80, 25, 14},
    {12, false, 640, 480, 16, 15, PaletteKind::Rgb18, 1.0, 80, 30, 16},
    {13, false, 320, 200, 256, 15, PaletteKind::Rgb18, 5.0 / 6.0, 40, 25, 8},
}};

}  // namespace

std::optional<Adapter> adapterFromName(std::string_view name) {
    if (name == "vga") return Adapter::Vga;
    if (name == "ega") return Adapter::Ega;
    if (name == "cga") return Adapter::Cga;
    return std::nullopt;
}

const ModeInfo* findMode(int mode) {
    for (const ModeInfo& info : kModes) {
        if (info.mode == mode) return &info;
    }
    return nullptr;
}

ModeSet modesOf(Adapter adapter) {
    // Each set extends the one before: 7, then 647, then 12935 with modes 12 and 13 added.
    const ModeSet cga = modeBit(0) | modeBit(1) | modeBit(2);
    const ModeSet ega = cga | modeBit(7) | modeBit(9);
    switch (adapter) {
        case Adapter::Cga:
            return cga;
        case Adapter::Ega:
            return ega;
        case Adapter::Vga:
            break;
    }
    return ega | modeBit(12) | modeBit(13);
}

}  // namespace kaleidra
