/*
 * Holds the menu's entries as a table fixed at compile time and answers questions about it: the
 * whole list, one entry by its number, and the limit for the random choice. Entries that share a
 * routine differ in the value stored for them before it runs, which the small helpers ahead of the
 * table build. The random limit is worked out from the table itself, so changing an entry's random
 * setting or number moves the limit with it.
 */
#include "effects/catalogue.h"

#include <algorithm>

#include "effects/colour/colour_effects.h"
#include "effects/scatter/scatter_effects.h"
#include "effects/spirals/spiral_effects.h"

// Each row names only what differs from an entry's defaults; GCC 12 warns
// about the members a designated initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kaleidra {

namespace {

using enum EntryAction;
using enum AdapterNeed;
using enum RandomDraw;
using enum EntryEnd;

// Names the field of DispatchValues by a pointer to member, so one StoredValue type can set any of
// its float fields. Entries 7 and 8 run the same routine and are told apart by this count alone,
// 1000 or 2000. It has to be constexpr because the table that calls it is.
constexpr StoredValue lines(float count) { return {&DispatchValues::lineCount, count}; }
// Entries 9, 10 and 11 share randomCirclesEffect and differ here in the count: 1000, 2000 or 5000.
constexpr StoredValue circles(float count) { return {&DispatchValues::circleCount, count}; }
// The mode must be one that menuDiscolorationEffect tests for: 0 recolours the foreground only, 2
// the foreground and background. With another value, such as 1, neither test matches and the
// characters are written again without a new colour being chosen.
constexpr StoredValue discolor(float mode) { return {&DispatchValues::discolorMode, mode}; }

// Menu rows 3 to 20: entries 00 to 17 on the left from column 1, 18 to 22,
// 98 and 99 on the right from column 42.
constexpr CatalogueEntry kCatalogue[] = {
    {.number = 0, .menu = {.text = "Quit", .row = 3}, .action = ConfirmQuit},
    {.number = 1,
     .menu = {.text = "Spiral", .row = 4, .stoppable = true},
     .routine = &spiralEffect,
     .randomDraw = Always,
     .unattended = {.name = "spiral"}},
    {.number = 2,
     .menu = {.text = "Random Bitmap", .row = 5, .stoppable = true},
     .routine = &randomBitmapEffect,
     .randomDraw = Always,
     .unattended = {.name = "random-bitmap"}},
    {.number = 3,
     .menu = {.text = "Hexagon Spiral", .row = 6},
     .routine = &hexagonSpiralEffect,
     .randomDraw = Always,
     .unattended = {.name = "hexagon-spiral"}},
    {.number = 4,
     .menu = {.text = "Triangle Spiral", .row = 7},
     .routine = &triangleSpiralEffect,
     .randomDraw = Always,
     .unattended = {.name = "triangle-spiral"}},
    {.number = 5,
     .menu = {.text = "12-sided Spiral", .row = 8},
     .routine = &twelveSidedSpiralEffect,
     .randomDraw = Always,
     .unattended = {.name = "12-sided-spiral"}},
    {.number = 6,
     .menu = {.text = "User-defined sided spiral/pattern", .row = 9},
     .routine = &userDefinedSpiralEffect,
     .randomDraw = Always,
     .unattended = {.name = "user-defined-spiral", .answer = "7"}},
    {.number = 7,
     .menu = {.text = "1000 random lines", .row = 10, .stoppable = true},
     .routine = &randomLinesEffect,
     .stored = lines(1000),
     .randomDraw = Always,
     .unattended = {.name = "1000-lines"}},
    {.number = 8,
     .menu = {.text = "2000 random lines", .row = 11, .stoppable = true},
     .routine = &randomLinesEffect,
     .stored = lines(2000),
     .randomDraw = Always,
     .unattended = {.name = "2000-lines"}},
    {.number = 9,
     .menu = {.text = "1000 random-colored circles", .row = 12, .stoppable = true},
     .routine = &randomCirclesEffect,
     .stored = circles(1000),
     .end = ByItself,
     .randomDraw = Always,
     .unattended = {.name = "1000-circles", .atS = 1.75}},
    {.number = 10,
     .menu = {.text = "2000 random-colored circles", .row = 13, .stoppable = true},
     .routine = &randomCirclesEffect,
     .stored = circles(2000),
     .end = ByItself,
     .randomDraw = Always,
     .unattended = {.name = "2000-circles", .atS = 3.5}},
    {.number = 11,
     .menu = {.text = "5000 random-colored circles", .row = 14, .stoppable = true},
     .routine = &randomCirclesEffect,
     .stored = circles(5000),
     .end = ByItself,
     .randomDraw = NotOnCgaOnly,
     .unattended = {.name = "5000-circles", .atS = 8.0}},
    {.number = 12,
     .menu = {.text = "Galaxy", .row = 15, .stoppable = true},
     .routine = &galaxyEffect,
     .end = ByItself,
     .randomDraw = Always,
     .unattended = {.name = "galaxy", .atS = 2.0}},
    {.number = 13,
     .menu = {.text = "CGA color effect #1(4 colors)", .row = 16, .stoppable = true},
     .routine = &cgaColorEffect1,
     .end = RunsToAKey,
     .randomDraw = Always,
     .unattended = {.name = "cga-colour-1", .atS = 4.0}},
    {.number = 14,
     .menu = {.text = "CGA color effect #2", .row = 17},
     .routine = &cgaColorEffect2,
     .randomDraw = Always,
     .unattended = {.name = "cga-colour-2", .atS = 4.0}},
    {.number = 15,
     .menu = {.text = "EGA color effect", .row = 18, .stoppable = true},
     .routine = &egaColorEffect,
     .end = RunsToAKey,
     .needs = Ega,
     .notAvailable = "Item #15 is not available for CGA!",
     .randomDraw = NotOnCgaOnly,
     .unattended = {.name = "ega-colour", .atS = 4.0}},
    {.number = 16,
     .menu = {.text = "VGA/MCGA color effect", .row = 19, .stoppable = true},
     .routine = &vgaColorEffect,
     .end = RunsToAKey,
     .needs = Vga,
     .notAvailable = "Item #16 is not available for CGA or EGA!",
     .randomDraw = NotOnCgaOnly,
     .unattended = {.name = "vga-colour", .atS = 4.0}},
    {.number = 17,
     .menu = {.text = "Weird Random Bitmap", .row = 20, .stoppable = true},
     .routine = &weirdRandomBitmapEffect,
     .randomDraw = Always,
     .unattended = {.name = "weird-random-bitmap"}},
    {.number = 18,
     .menu = {.text = "Checkerboard", .row = 3, .column = 42},
     .routine = &checkerboardEffect,
     .end = RunsToAKey,
     .randomDraw = Always,
     .unattended = {.name = "checkerboard"}},
    {.number = 19,
     .menu = {.text = "Menu discoloration foreground only", .row = 4, .column = 42},
     .routine = &menuDiscolorationEffect,
     .stored = discolor(0),
     .unattended = {.name = "menu-discoloration-foreground", .atS = 4.0}},
    {.number = 20,
     .menu = {.text = "Total menu discoloration", .row = 5, .column = 42},
     .routine = &menuDiscolorationEffect,
     .stored = discolor(2),
     .unattended = {.name = "total-menu-discoloration", .atS = 4.0}},
    {.number = 21,
     .menu = {.text = "Explosion (Boom ball type)", .row = 6, .column = 42},
     .routine = &explosionEffect,
     .unattended = {.name = "explosion", .answer = "100"}},
    {.number = 22,
     .menu = {.text = "Swirling effect", .row = 7, .column = 42},
     .routine = &swirlEffect,
     .end = ByItself,
     .unattended = {.name = "swirl", .atS = 10.9}},
    {.number = 23,
     .menu = {.text = "Boom field"},
     .routine = &boomFieldEffect,
     .unattended = {.name = "boom-field", .answer = "250", .atS = 3.0}},
    {.number = 98,
     .menu = {.text = "Help", .row = 19, .column = 42, .fillsRow = true},
     .action = ShowHelp,
     .unattended = {.name = "help"}},
    {.number = 99,
     .menu = {.text = "Randomly chosen effect", .row = 20, .column = 42, .fillsRow = true},
     .action = ChooseRandomly,
     .end = ByItself},
};

// One more than the highest number that may be drawn at random. Entry 18 is the highest now, so
// the range is 19 and a draw gives 0 to 18. Being constexpr, it is computed by the compiler and
// needs no start-up order.
constexpr int kRandomDrawRange = [] {
    int highest = 0;
    for (const CatalogueEntry& entry : kCatalogue) {
        // Entries marked NotOnCgaOnly count too, whatever the adapter, so the range is the same on
        // every machine. Being below the range does not make a number eligible: entry 0 is below
        // it but is marked Never, so the entry's own randomDraw still has to be checked.
        if (entry.randomDraw != Never) highest = std::max(highest, entry.number);
    }
    // The added one turns the highest number into an exclusive bound; without it entry 18 could
    // not be drawn.
    return highest + 1;
}();

}  // namespace

// The span refers to the table itself, which lives as long as the program, so callers may keep it.
// Entries come in table order.
std::span<const CatalogueEntry> catalogue() { return kCatalogue; }

// Searches by number because a number is not a position: 98 follows 23 directly in the table. The
// pointer leads into the constant table, so it stays valid and must not be freed. Numbers have to
// be unique, since a second entry with the same number would not be found here.
const CatalogueEntry* findEntry(int number) {
    for (const CatalogueEntry& entry : kCatalogue) {
        if (entry.number == number) return &entry;
    }
    // Reached for numbers in the gap from 24 to 97, for negative ones and for those above 99.
    return nullptr;
}

// Gives code outside this file the limit, which is private to it.
int randomDrawRange() { return kRandomDrawRange; }

}  // namespace kaleidra
