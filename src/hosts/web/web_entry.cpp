/*
 * Gathers the page's three functions into one constant front end entry.
 */
#include "hosts/shared/front_end_entry.h"
#include "hosts/web/web_front_end.h"

namespace kaleidra {

const FrontEndEntry* webFrontEnd() {
    // Static, so the returned pointer outlives the call.
    static constexpr FrontEndEntry entry{
        .available = &webPagePresent, .open = &openWebHost, .writeCapture = &writePageCapture};
    return &entry;
}

}  // namespace kaleidra
