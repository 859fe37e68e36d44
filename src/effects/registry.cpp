/*
 * Finds an effect's routine by searching the three groups in turn; the first entry with the number
 * wins.
 */
#include "effects/registry.h"

namespace kaleidra {

std::optional<EffectRoutine> findEffect(int number) {
    for (const auto group : {spiralEffects(), scatterEffects(), colourEffects()}) {
        for (const EffectEntry& entry : group) {
            if (entry.number == number) return entry.routine;
        }
    }
    return std::nullopt;
}

}  // namespace kaleidra
