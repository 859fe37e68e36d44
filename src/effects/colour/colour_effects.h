#pragma once
// The colour and text effects: colour sweeps, the fan of lines, the
// checkerboard, the menu recolourings and the boom field.

#include "program/program.h"

namespace kaleidra {

void cgaColorEffect1(Program& program);
void cgaColorEffect2(Program& program);
void egaColorEffect(Program& program);
void vgaColorEffect(Program& program);
void checkerboardEffect(Program& program);
void menuDiscolorationEffect(Program& program);
void boomFieldEffect(Program& program);

}  // namespace kaleidra
