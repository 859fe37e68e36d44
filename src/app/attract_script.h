#pragma once
// Attract mode's key scripts, made from the catalogue: each entry played as
// someone at the keyboard would play it (its number typed at a typist's
// pace, its question answered with the catalogue's unattended answer, its
// picture left on the screen a while, a key pressed where it waits for one),
// and the order of the entries, cycle after cycle.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "machine/adapter/modes.h"

namespace kaleidra {

enum class AttractOrder { Menu, Random };

// Seconds on the run's time line, whatever the drawing speed.
struct AttractPace {
    double menuS = 1.5;       // the menu shows this long before typing starts
    double keystrokeS = 0.3;  // between two typed keys
    double questionS = 1.0;   // a question shows this long before it is answered
    double pictureS = 3.0;    // a finished picture stays this long
};

// What a stretch of an entry's script does, so that a real key can be
// answered by bringing the program back to its menu from wherever it is.
enum class AttractPhase {
    TypingEntry,  // typing a digit of the entry's number at the menu prompt
    Dispatching,  // the Enter that starts the entry
    Answering,    // typing the answer to the entry's question, or its Enter
    Watching,     // the entry runs; the key that ends it, where it takes one
};

struct AttractStep {
    AttractPhase phase;
    std::string keys;  // key-script text
};

// The entries attract mode plays on this adapter, in the catalogue's order:
// every effect but those whose modes the adapter lacks.
std::vector<const CatalogueEntry*> attractEntries(Adapter adapter);

// The entry played from the menu prompt back to the menu, in steps.
std::vector<AttractStep> attractSteps(const CatalogueEntry& entry, const AttractPace& pace);

// The keys that bring the program back to its menu prompt with an empty
// entry when attract mode is interrupted during `steps[current]`; the steps
// before it were played whole, `current` itself was played whole if
// `currentPlayed`.
std::string attractReturnKeys(const CatalogueEntry& entry, const std::vector<AttractStep>& steps,
                              std::size_t current, bool currentPlayed);

// The order of the entries, one cycle at a time: the catalogue's, or a
// shuffle of it in which no entry comes twice in a row, across cycles too.
// The same seed gives the same cycles on every platform.
class AttractCycles {
public:
    AttractCycles(std::vector<const CatalogueEntry*> entries, AttractOrder order,
                  std::uint32_t seed);

    std::vector<const CatalogueEntry*> next();

private:
    std::vector<const CatalogueEntry*> entries_;
    AttractOrder order_;
    std::mt19937 random_;
    const CatalogueEntry* last_ = nullptr;
};

}  // namespace kaleidra
