#include "effects/colour/colour_effects.h"
#include "effects/colour/colour_sweep.h"

namespace kaleidra {

// Sixteen colours: bars 80 pixels wide, each starting 20 pixels left of the
// one before, so each sweep leaves a wide stripe and twelve narrow ones.
void egaColorEffect(Program& program) {
    colorSweep(program, SweepRow{7, std::nullopt, 20, 20, 79, 16});
}

// 256 colours: bars a quarter pixel wide every 1.25 pixels, so every tenth
// column (7, 17, ...) is never drawn and keeps the background.
void vgaColorEffect(Program& program) {
    colorSweep(program, SweepRow{13, std::nullopt, 1.25f, 80, 0.25f, 256});
}

}  // namespace kaleidra
