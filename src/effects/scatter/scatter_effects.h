#pragma once
// The scatter group: random squares, lines and circles, the galaxy, the
// explosion and the swirl.

#include "program/program.h"

namespace kaleidra {

void randomBitmapEffect(Program& program);
void weirdRandomBitmapEffect(Program& program);
void randomLinesEffect(Program& program);
void randomCirclesEffect(Program& program);
void galaxyEffect(Program& program);
void explosionEffect(Program& program);
void swirlEffect(Program& program);

}  // namespace kaleidra
