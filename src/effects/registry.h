#pragma once
// The effects the dispatcher can start, by menu number. Each group of
// effects lists its own; the dispatcher reads them all through here.

#include <optional>
#include <span>

#include "shell/program.h"

namespace kaleidra {

using EffectRoutine = void (*)(Program&);

struct EffectEntry {
    int number;
    EffectRoutine routine;
};

std::span<const EffectEntry> spiralEffects();
std::span<const EffectEntry> scatterEffects();
std::span<const EffectEntry> colourEffects();

// The routine for a menu number, if one is built.
std::optional<EffectRoutine> findEffect(int number);

}  // namespace kaleidra
