/*
 * Builds one tab-separated line for each catalogue entry, in the catalogue's order, with "-" where
 * a text field is empty so that no column vanishes.
 */
#include "app/effect_list.h"

#include <cstdio>

#include "effects/catalogue.h"

namespace kaleidra {

namespace {

const char* endName(EntryEnd end) {
    switch (end) {
        case EntryEnd::KeyWait:
            return "key";
        case EntryEnd::ByItself:
            return "menu";
        case EntryEnd::RunsToAKey:
            return "run";
    }
    return "-";
}

}  // namespace

std::string effectListing() {
    std::string text;
    for (const CatalogueEntry& entry : catalogue()) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", entry.number);
        // "key" stays unless the entry has a fixed time; %g then prints it without trailing zeros,
        // 2.50 as 2.5.
        std::string shot = "key";
        if (entry.unattended.atS) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", *entry.unattended.atS);
            shot = seconds;
        }
        const auto orDash = [](std::string_view field) {
            return field.empty() ? std::string("-") : std::string(field);
        };
        // The first operand must be a std::string, since a char array plus '\t' would be pointer
        // arithmetic.
        text += std::string(number) + '\t' + orDash(entry.unattended.name) + '\t' +
                (entry.menu.stoppable ? "T" : "-") + '\t' + endName(entry.end) + '\t' +
                orDash(entry.unattended.answer) + '\t' + shot + '\t' +
                std::string(entry.menu.text) + '\n';
    }
    return text;
}

}  // namespace kaleidra
