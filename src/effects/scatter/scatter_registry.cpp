#include "effects/registry.h"

namespace kaleidra {

std::span<const EffectEntry> scatterEffects() {
    return {};
}

}  // namespace kaleidra
