#include "effects/registry.h"

namespace kaleidra {

std::span<const EffectEntry> colourEffects() {
    return {};
}

}  // namespace kaleidra
