#include "effects/registry.h"

namespace kaleidra {

std::span<const EffectEntry> spiralEffects() {
    return {};
}

}  // namespace kaleidra
