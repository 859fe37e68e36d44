/*
 * Lists the spiral effects by number for the registry; the table is static, so the returned span
 * outlives the call.
 */
#include "effects/registry.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

std::span<const EffectEntry> spiralEffects() {
    static constexpr EffectEntry kEntries[] = {
        {1, &spiralEffect},
        {3, &hexagonSpiralEffect},
        {4, &triangleSpiralEffect},
        {5, &twelveSidedSpiralEffect},
        {6, &userDefinedSpiralEffect},
    };
    return kEntries;
}

}  // namespace kaleidra
