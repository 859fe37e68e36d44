#include "effects/catalogue.h"

#include <algorithm>

#include "effects/colour/colour_effects.h"
#include "effects/scatter/scatter_effects.h"
#include "effects/spirals/spiral_effects.h"

namespace kaleidra {

namespace {

using enum EntryAction;
using enum AdapterNeed;
using enum RandomDraw;
using enum EntryEnd;

constexpr std::optional<StoredValue> kNothing = std::nullopt;
constexpr std::optional<double> kAtKeyWait = std::nullopt;

constexpr StoredValue lines(float count) { return {&DispatchValues::lineCount, count}; }
constexpr StoredValue circles(float count) { return {&DispatchValues::circleCount, count}; }
constexpr StoredValue discolor(float mode) { return {&DispatchValues::discolorMode, mode}; }

// Menu rows 3 to 20: entries 00 to 17 on the left from column 1, 18 to 22,
// 98 and 99 on the right from column 42. The fields, in order: number, menu
// text, row, column, fills its row, stoppable, how it ends, action, routine,
// stored value, adapter need, notice, random draw, gallery name and shot.
constexpr CatalogueEntry kCatalogue[] = {
    // clang-format off
    {0, "Quit", 3, 1, false, false, KeyWait, ConfirmQuit, nullptr, kNothing, Any, "", Never, "", {}},
    {1, "Spiral", 4, 1, false, true, KeyWait, Effect, &spiralEffect, kNothing, Any, "", Always,
     "spiral", {"", kAtKeyWait}},
    {2, "Random Bitmap", 5, 1, false, true, KeyWait, Effect, &randomBitmapEffect, kNothing, Any, "", Always,
     "random-bitmap", {"", kAtKeyWait}},
    {3, "Hexagon Spiral", 6, 1, false, false, KeyWait, Effect, &hexagonSpiralEffect, kNothing, Any, "",
     Always, "hexagon-spiral", {"", kAtKeyWait}},
    {4, "Triangle Spiral", 7, 1, false, false, KeyWait, Effect, &triangleSpiralEffect, kNothing, Any, "",
     Always, "triangle-spiral", {"", kAtKeyWait}},
    {5, "12-sided Spiral", 8, 1, false, false, KeyWait, Effect, &twelveSidedSpiralEffect, kNothing, Any, "",
     Always, "12-sided-spiral", {"", kAtKeyWait}},
    {6, "User-defined sided spiral/pattern", 9, 1, false, false, KeyWait, Effect, &userDefinedSpiralEffect,
     kNothing, Any, "", Always, "user-defined-spiral", {"7", kAtKeyWait}},
    {7, "1000 random lines", 10, 1, false, true, KeyWait, Effect, &randomLinesEffect, lines(1000), Any, "",
     Always, "1000-lines", {"", kAtKeyWait}},
    {8, "2000 random lines", 11, 1, false, true, KeyWait, Effect, &randomLinesEffect, lines(2000), Any, "",
     Always, "2000-lines", {"", kAtKeyWait}},
    {9, "1000 random-colored circles", 12, 1, false, true, ByItself, Effect, &randomCirclesEffect,
     circles(1000), Any, "", Always, "1000-circles", {"", 1.75}},
    {10, "2000 random-colored circles", 13, 1, false, true, ByItself, Effect, &randomCirclesEffect,
     circles(2000), Any, "", Always, "2000-circles", {"", 3.5}},
    {11, "5000 random-colored circles", 14, 1, false, true, ByItself, Effect, &randomCirclesEffect,
     circles(5000), Any, "", NotOnCgaOnly, "5000-circles", {"", 8.0}},
    {12, "Galaxy", 15, 1, false, true, ByItself, Effect, &galaxyEffect, kNothing, Any, "", Always,
     "galaxy", {"", 2.0}},
    {13, "CGA color effect #1(4 colors)", 16, 1, false, true, RunsToAKey, Effect, &cgaColorEffect1, kNothing,
     Any, "", Always, "cga-colour-1", {"", 4.0}},
    {14, "CGA color effect #2", 17, 1, false, false, KeyWait, Effect, &cgaColorEffect2, kNothing, Any, "",
     Always, "cga-colour-2", {"", 4.0}},
    {15, "EGA color effect", 18, 1, false, true, RunsToAKey, Effect, &egaColorEffect, kNothing, Ega,
     "Item #15 is not available for CGA!", NotOnCgaOnly, "ega-colour", {"", 4.0}},
    {16, "VGA/MCGA color effect", 19, 1, false, true, RunsToAKey, Effect, &vgaColorEffect, kNothing, Vga,
     "Item #16 is not available for CGA or EGA!", NotOnCgaOnly, "vga-colour", {"", 4.0}},
    {17, "Weird Random Bitmap", 20, 1, false, true, KeyWait, Effect, &weirdRandomBitmapEffect, kNothing,
     Any, "", Always, "weird-random-bitmap", {"", kAtKeyWait}},
    {18, "Checkerboard", 3, 42, false, false, RunsToAKey, Effect, &checkerboardEffect, kNothing, Any, "",
     Always, "checkerboard", {"", kAtKeyWait}},
    {19, "Menu discoloration foreground only", 4, 42, false, false, KeyWait, Effect,
     &menuDiscolorationEffect, discolor(0), Any, "", Never, "menu-discoloration-foreground",
     {"", 4.0}},
    {20, "Total menu discoloration", 5, 42, false, false, KeyWait, Effect, &menuDiscolorationEffect,
     discolor(2), Any, "", Never, "total-menu-discoloration", {"", 4.0}},
    {21, "Explosion (Boom ball type)", 6, 42, false, false, KeyWait, Effect, &explosionEffect, kNothing, Any,
     "", Never, "explosion", {"100", kAtKeyWait}},
    {22, "Swirling effect", 7, 42, false, false, ByItself, Effect, &swirlEffect, kNothing, Any, "", Never,
     "swirl", {"", 10.9}},
    {23, "Boom field", 0, 0, false, false, KeyWait, Effect, &boomFieldEffect, kNothing, Any, "", Never,
     "boom-field", {"250", 3.0}},
    {98, "Help", 19, 42, true, false, KeyWait, ShowHelp, nullptr, kNothing, Any, "", Never,
     "help", {"", kAtKeyWait}},
    {99, "Randomly chosen effect", 20, 42, true, false, ByItself, ChooseRandomly, nullptr, kNothing, Any, "",
     Never, "", {}},
    // clang-format on
};

constexpr int kRandomDrawRange = [] {
    int highest = 0;
    for (const CatalogueEntry& entry : kCatalogue) {
        if (entry.randomDraw != Never) highest = std::max(highest, entry.number);
    }
    return highest + 1;
}();

}  // namespace

std::span<const CatalogueEntry> catalogue() { return kCatalogue; }

const CatalogueEntry* findEntry(int number) {
    for (const CatalogueEntry& entry : kCatalogue) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

int randomDrawRange() { return kRandomDrawRange; }

}  // namespace kaleidra
