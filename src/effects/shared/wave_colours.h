#pragma once
// The three colours of an explosion wave: the growing ball, the ball that
// regrows over it and the wipe. The explosion and the boom field share them.

#include "program/program.h"

namespace kaleidra {

struct WaveColours {
    int first, second, third;
};

// Chooses by colorMode; in mode 1 it first selects palette set 1, so the
// colours are magenta, white and the background.
WaveColours chooseWaveColours(Program& program);

}  // namespace kaleidra
