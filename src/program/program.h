#pragma once
// The program's own state: what start-up learned of the adapter and the
// values the dispatcher stores for the effects. One struct per running
// program, so tests can run many side by side.

#include "machine/adapter/display.h"
#include "machine/console/console.h"

namespace kaleidra {

// Written only by start-up; truth values are -1 (true) and 0 (false).
struct SharedState {
    float graphicsMode = 0;
    float colorMode = 0;
    float colorCount = 0;
    float isCgaOnly = 0;
    float lacksVga = 0;
};

// Stored by the dispatcher just before it starts an effect.
struct DispatchValues {
    float selectedEffect = 0;
    float lineCount = 0;
    float circleCount = 0;
    float discolorMode = 0;
};

struct Program {
    Display& display;
    Console& console;
    SharedState shared{};
    DispatchValues stored{};
};

}  // namespace kaleidra
