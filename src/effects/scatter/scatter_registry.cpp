#include "effects/registry.h"
#include "effects/scatter/scatter_effects.h"

namespace kaleidra {

std::span<const EffectEntry> scatterEffects() {
    // 07/08 and 09 to 11 share a routine; the dispatcher stores their counts.
    static constexpr EffectEntry kEntries[] = {
        {2, &randomBitmapEffect},  {7, &randomLinesEffect},        {8, &randomLinesEffect},
        {9, &randomCirclesEffect}, {10, &randomCirclesEffect},     {11, &randomCirclesEffect},
        {12, &galaxyEffect},       {17, &weirdRandomBitmapEffect}, {21, &explosionEffect},
        {22, &swirlEffect},
    };
    return kEntries;
}

}  // namespace kaleidra
