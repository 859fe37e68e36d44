#include "hosts/front_ends.h"

#include <array>

#ifdef KALEIDRA_HAS_WINDOW
#include "hosts/window/window_front_end.h"
#endif
#ifdef KALEIDRA_HAS_TERMINAL
#include "hosts/terminal/terminal_front_end.h"
#endif
#ifdef KALEIDRA_HAS_WEB
#include "hosts/web/web_front_end.h"
#endif

namespace kaleidra {

namespace {

constexpr FrontEnd kFrontEnds[] = {
#ifdef KALEIDRA_HAS_WINDOW
    {"window", &windowDisplayPresent, nullptr, false, &openWindowHost},
#endif
#ifdef KALEIDRA_HAS_TERMINAL
    {"terminal", &terminalPresent, &terminalAbsence, true, &openTerminalHost},
#endif
#ifdef KALEIDRA_HAS_WEB
    {"web", &webPagePresent, nullptr, false, &openWebHost, &writePageCapture},
#endif
    // Keeps the table an array when none is built.
    {"", nullptr, nullptr, false, nullptr},
};

}  // namespace

std::span<const FrontEnd> builtFrontEnds() {
    return std::span<const FrontEnd>(kFrontEnds, std::size(kFrontEnds) - 1);
}

const FrontEnd* findFrontEnd(std::string_view name) {
    for (const FrontEnd& frontEnd : builtFrontEnds()) {
        if (frontEnd.name == name) return &frontEnd;
    }
    return nullptr;
}

}  // namespace kaleidra
