#pragma once
// The registry of front ends: one row each, built or left out of this
// build, in the order `--frontend` lists them and `--frontend auto` tries
// the real ones. The usage line, --help, the `--frontend` error and the
// manual page all read their names from here.

#include <span>
#include <string>
#include <string_view>

#include "hosts/shared/front_end_entry.h"

namespace kaleidra {

struct FrontEnd {
    std::string_view name;     // as `--frontend` names it
    std::string_view summary;  // a few words for --help
    // Plays its key script on a virtual clock and shows nothing (headless).
    bool screenless = false;
    // Null when this build leaves the front end out.
    const FrontEndEntry* (*entry)() = nullptr;

    bool built() const { return entry != nullptr; }
};

// Every row, built or not.
std::span<const FrontEnd> frontEnds();

// The row of that name, built or not, or nullptr.
const FrontEnd* findFrontEnd(std::string_view name);

// "auto" and every row's name, joined by `separator` ("|" for the usage
// line); with a `last` separator, that one before the last ("auto, window
// ... or web").
std::string frontEndChoices(std::string_view separator, std::string_view last = {});

}  // namespace kaleidra
