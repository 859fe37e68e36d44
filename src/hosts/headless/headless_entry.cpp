#include "hosts/shared/front_end_entry.h"

namespace kaleidra {

// The run builds the headless host around its key script itself.
const FrontEndEntry* headlessFrontEnd() {
    static constexpr FrontEndEntry entry{};
    return &entry;
}

}  // namespace kaleidra
