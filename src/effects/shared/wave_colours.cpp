/*
 * Picks the three colour numbers of a wave, touching the display only in mode 1.
 */
#include "effects/shared/wave_colours.h"

namespace kaleidra {

WaveColours chooseWaveColours(Program& program) {
    if (program.shared.colorMode == 1) {
        program.display.setColors(std::nullopt, 1);
        return {2, 3, 0};
    }
    return {4, 14, 0};
}

}  // namespace kaleidra
