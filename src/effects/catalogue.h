#pragma once
// Every entry the main menu dispatches, 00 to 23, 98 and 99 (23 is never
// listed), in one table: what the menu shows, what the dispatcher runs and
// stores, what the entry needs of the adapter, how the random choice treats
// it, and how it runs unattended. The menu, the dispatcher, the random
// choice, `--list-effects`, the gallery and attract mode all take their facts
// from here.

#include <optional>
#include <span>
#include <string_view>

#include "program/program.h"

namespace kaleidra {

using EffectRoutine = void (*)(Program&);

// What choosing the entry does; the shell carries out all but Effect.
enum class EntryAction { Effect, ConfirmQuit, ShowHelp, ChooseRandomly };

// The adapter an entry's modes need; without it the entry shows a notice.
enum class AdapterNeed {
    Any,
    Ega,  // mode 9: anything but a CGA-only adapter
    Vga,  // mode 12
};

enum class RandomDraw {
    Never,
    Always,
    NotOnCgaOnly,  // never drawn on a CGA-only adapter (it may still be typed)
};

// How an entry gives the menu back.
enum class EntryEnd {
    KeyWait,     // it waits for a key when it is done
    ByItself,    // it returns to the menu when it is done
    RunsToAKey,  // it goes on until a key is pressed
};

// A value the dispatcher stores just before the routine runs.
struct StoredValue {
    float DispatchValues::*field;
    float value;
};

// What the menu shows of an entry.
struct MenuLine {
    std::string_view text;   // after "NN) "
    int row = 0;             // 1-based; 0: not listed
    int column = 1;          // 1-based
    bool fillsRow = false;   // the row is padded with blanks to the last column
    bool stoppable = false;  // "T": a key can end it at any time
};

// How the entry runs with nobody at the keyboard (the gallery, attract
// mode): `answer` (with Enter) typed to its question, if any, and the moment
// its picture is there to be shown: once it waits for a key, or `atS`
// seconds of the virtual clock at speed 1 after the entry (or the answer)
// was typed.
struct Unattended {
    std::string_view name;  // the gallery's name; empty: not played unattended
    std::string_view answer;
    std::optional<double> atS;
};

struct CatalogueEntry {
    int number = 0;
    MenuLine menu;
    EntryAction action = EntryAction::Effect;
    EffectRoutine routine = nullptr;  // for EntryAction::Effect
    std::optional<StoredValue> stored;
    EntryEnd end = EntryEnd::KeyWait;
    AdapterNeed needs = AdapterNeed::Any;
    std::string_view notAvailable;  // the notice when the adapter lacks what it needs
    RandomDraw randomDraw = RandomDraw::Never;
    Unattended unattended;
};

std::span<const CatalogueEntry> catalogue();

// The entry of that number, or nullptr.
const CatalogueEntry* findEntry(int number);

// The random choice draws a whole number below this.
int randomDrawRange();

}  // namespace kaleidra
