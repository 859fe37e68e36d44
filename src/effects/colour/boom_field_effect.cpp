#include <algorithm>
#include <array>
#include <cmath>

#include "effects/colour/colour_effects.h"
#include "effects/shared/wave_colours.h"

namespace kaleidra {

namespace {

struct Boom {
    float x, y, radius;
};

constexpr int kTableSize = 256;

// Centres are whole pixels, x 80 to 239 and y 50 to 149.
float randomCentreX(Console& console) { return std::floor(console.randomUnit() * 160.0f) + 80; }
float randomCentreY(Console& console) { return std::floor(console.randomUnit() * 100.0f) + 50; }

// Ring j of a boom of size d: rings of the first colour grow to just short of
// the radius, then the second colour grows again from the centre over them.
void drawRing(Display& display, const Boom& boom, float j, float size, const WaveColours& colours) {
    const float half = size / 2;
    if (j < half) {
        display.drawEllipse(at(boom.x, boom.y), j, colours.first);
    } else {
        display.drawEllipse(at(boom.x, boom.y), j - half, colours.second);
    }
}

}  // namespace

// Pairs of booms at random places about the middle of the screen, then every
// boom wiped out in the background colour.
void boomFieldEffect(Program& program) {
    Display& display = program.display;
    Console& console = program.console;
    display.setScreenMode(program.shared.colorMode);
    const WaveColours colours = chooseWaveColours(program);

    const float typed = console.inputNumber("Number of booms(1 to 250)?", false);
    // An even count; more than the table holds would overrun it, so it is capped.
    const float wanted = 2 * std::floor(typed / 2);
    const int count = wanted > 0 ? static_cast<int>(std::min(wanted, float{kTableSize})) : 0;

    std::array<Boom, kTableSize> booms{};
    for (int first = 0; first + 1 < count; first += 2) {
        Boom& a = booms[first];
        Boom& b = booms[first + 1];
        a.x = randomCentreX(console);
        a.y = randomCentreY(console);
        b.x = randomCentreX(console);
        b.y = randomCentreY(console);
        const float size = std::floor(console.randomUnit() * 15.0f) * 2 + 40;
        a.radius = b.radius = size / 2;
        for (float j = 1; j <= size; j += 1) {
            drawRing(display, a, j, size, colours);
            drawRing(display, b, j, size, colours);
        }
    }

    // Radius 0 is not wiped: what the second colour left at a centre stays.
    for (int k = 0; k < count; ++k) {
        const Boom& boom = booms[k];
        for (float j = 1; j <= boom.radius; j += 1) {
            display.drawEllipse(at(boom.x, boom.y), j, colours.third);
        }
    }
    console.waitKey();
}

}  // namespace kaleidra
