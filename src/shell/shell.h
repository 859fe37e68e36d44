#pragma once
// The program shell: start-up, the main menu and its dispatch, the help.

#include "program/program.h"

namespace kaleidra {

// Arms the Esc trap, seeds the random numbers, probes the adapter and enters
// the main loop; returns only by an exception (the program's end).
[[noreturn]] void startUp(Program& program);

// Tries modes 12 and 9 to learn what the adapter offers and sets the shared
// state from it.
void probeAdapter(Program& program);

[[noreturn]] void mainLoop(Program& program);
void showMainMenu(Program& program);
void showHelp(Program& program);

// Draws the number of a random effect into `selectedEffect`: 1 to 18, never
// 11, 15 or 16 on a CGA-only adapter.
void chooseRandomEffect(Program& program);

}  // namespace kaleidra
