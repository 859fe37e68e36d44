/*
 * Draws by rejection: a random unit value is scaled to the range, floored and looked up, and the
 * draw repeats until it hits an entry that may be drawn on this adapter.
 */
#include <cmath>

#include "effects/catalogue.h"
#include "shell/shell.h"

namespace kaleidra {

void chooseRandomEffect(Program& program) {
    const bool cgaOnly = program.shared.isCgaOnly != 0;
    const float range = static_cast<float>(randomDrawRange());
    for (;;) {
        const float n = std::floor(program.console.randomUnit() * range);
        const CatalogueEntry* entry = findEntry(static_cast<int>(n));
        if (entry == nullptr || entry->randomDraw == RandomDraw::Never) continue;
        if (cgaOnly && entry->randomDraw == RandomDraw::NotOnCgaOnly) continue;
        program.stored.selectedEffect = n;
        return;
    }
}

}  // namespace kaleidra
