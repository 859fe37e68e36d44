#pragma once
// The spiral group: the fixed polygon spirals and the spiral of a number of
// sides that the user types.

#include "program/program.h"

namespace kaleidra {

void spiralEffect(Program& program);
void hexagonSpiralEffect(Program& program);
void triangleSpiralEffect(Program& program);
void twelveSidedSpiralEffect(Program& program);
void userDefinedSpiralEffect(Program& program);

}  // namespace kaleidra
