#pragma once
// Starting what a menu number selects, as the catalogue says.

#include "program/program.h"

namespace kaleidra {

enum class AfterDispatch { RedrawMenu, PromptAgain };

// Carries out the entry of `selectedEffect`: an effect (after storing its
// value), the help, the quit confirmation, a random choice, or the notice
// of an entry the adapter cannot show. A number with no entry changes nothing.
AfterDispatch dispatch(Program& program);

}  // namespace kaleidra
