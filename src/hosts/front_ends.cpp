/*
 * Answers lookups over the generated table of front ends, keeping its row order.
 */
#include "hosts/front_ends.h"

// The rows, written by src/hosts/CMakeLists.txt from its list of front ends.
#include "front_end_rows.inc"

namespace kaleidra {

std::span<const FrontEnd> frontEnds() { return kFrontEndRows; }

const FrontEnd* findFrontEnd(std::string_view name) {
    for (const FrontEnd& frontEnd : kFrontEndRows) {
        if (frontEnd.name == name) return &frontEnd;
    }
    return nullptr;
}

std::string frontEndChoices(std::string_view separator, std::string_view last) {
    std::string text = "auto";
    const std::span<const FrontEnd> rows = frontEnds();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The separator goes before each name, so the last row takes the different one: rows a and
        // b with ", " and " or " give "auto, a or b".
        text += i + 1 == rows.size() && !last.empty() ? last : separator;
        text += rows[i].name;
    }
    return text;
}

}  // namespace kaleidra
