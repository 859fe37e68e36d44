/*
 * Offers the window front end as one static entry pairing its availability check with its opener.
 */
#include "hosts/shared/front_end_entry.h"
#include "hosts/window/window_front_end.h"

namespace kaleidra {

const FrontEndEntry* windowFrontEnd() {
    static constexpr FrontEndEntry entry{.available = &windowDisplayPresent,
                                         .open = &openWindowHost};
    return &entry;
}

}  // namespace kaleidra
