/*
 * Pairs the menu numbers of the colour effects with their routines, for findEffect to search.
 */
#include <array>

#include "effects/colour/colour_effects.h"
#include "effects/registry.h"

namespace kaleidra {

std::span<const EffectEntry> colourEffects() {
    // Static, because the returned span only points at the array.
    static constexpr std::array<EffectEntry, 8> kEffects{{
        {13, cgaColorEffect1},
        {14, cgaColorEffect2},
        {15, egaColorEffect},
        {16, vgaColorEffect},
        {18, checkerboardEffect},
        {19, menuDiscolorationEffect},
        {20, menuDiscolorationEffect},
        {23, boomFieldEffect},
    }};
    return kEffects;
}

}  // namespace kaleidra
