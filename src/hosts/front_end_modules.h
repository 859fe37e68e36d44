#pragma once
// The front ends that bring libraries of their own are modules of the
// program, loaded the first time their entry is asked for: a program that
// runs headless, or only says its version, loads none of their libraries.

#include <string_view>

#include "hosts/shared/front_end_entry.h"

namespace kaleidra {

// The entry of the module kaleidra-NAME.so, beside the program (a build
// tree) or in the program's module folder (installed). One that cannot be
// loaded is an entry that is never available and whose opening says why.
const FrontEndEntry* loadFrontEndModule(std::string_view name);

}  // namespace kaleidra
