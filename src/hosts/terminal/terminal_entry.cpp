/*
 * Keeps one constant table of the terminal's presence check, absence message and opener, and hands
 * out its address, valid for the whole run.
 */
#include "hosts/shared/front_end_entry.h"
#include "hosts/terminal/terminal_front_end.h"

namespace kaleidra {

const FrontEndEntry* terminalFrontEnd() {
    static constexpr FrontEndEntry entry{.available = &terminalPresent,
                                         .absence = &terminalAbsence,
                                         .drawsOnStandardOutput = true,
                                         .open = &openTerminalHost};
    return &entry;
}

}  // namespace kaleidra
