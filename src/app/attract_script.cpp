#include "app/attract_script.h"

#include <cstdio>
#include <utility>

namespace kaleidra {

namespace {

bool adapterOffers(Adapter adapter, AdapterNeed need) {
    switch (need) {
        case AdapterNeed::Any:
            return true;
        case AdapterNeed::Ega:
            return adapter != Adapter::Cga;
        case AdapterNeed::Vga:
            return adapter == Adapter::Vga;
    }
    return false;
}

// {wait S} in the script's own notation.
std::string wait(double seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "{wait %g}", seconds);
    return text;
}

// A key as a script types it: braces are the script's own.
std::string typed(char key) { return key == '{' ? std::string("{{") : std::string(1, key); }

// `text` typed key by key after `first` (what comes before its first key),
// then Enter, each a step of `phase` (the Enter of an entry's number is
// `enter`).
void typeSteps(std::vector<AttractStep>& steps, const std::string& first, const std::string& text,
               double keystrokeS, AttractPhase phase, AttractPhase enter) {
    std::string before = first;
    for (const char key : text) {
        steps.push_back({phase, before + typed(key)});
        before = wait(keystrokeS);
    }
    steps.push_back({enter, before + "{Enter}"});
}

}  // namespace

std::vector<const CatalogueEntry*> attractEntries(Adapter adapter) {
    std::vector<const CatalogueEntry*> entries;
    for (const CatalogueEntry& entry : catalogue()) {
        if (entry.action == EntryAction::Effect && adapterOffers(adapter, entry.needs)) {
            entries.push_back(&entry);
        }
    }
    return entries;
}

std::vector<AttractStep> attractSteps(const CatalogueEntry& entry, const AttractPace& pace) {
    std::vector<AttractStep> steps;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", entry.number);
    // Each stretch begins once the program asks: the menu's prompt, then
    // the entry's question.
    typeSteps(steps, "{idle}" + wait(pace.menuS), number, pace.keystrokeS,
              AttractPhase::TypingEntry, AttractPhase::Dispatching);
    if (!entry.unattended.answer.empty()) {
        typeSteps(steps, "{idle}" + wait(pace.questionS), std::string(entry.unattended.answer),
                  pace.keystrokeS, AttractPhase::Answering, AttractPhase::Answering);
    }
    switch (entry.end) {
        case EntryEnd::KeyWait:
            steps.push_back({AttractPhase::Watching, "{idle}" + wait(pace.pictureS) + "{Space}"});
            break;
        case EntryEnd::RunsToAKey:
            // One that shows its picture only on the time line is watched
            // that long; one that settles into a wait for the key, until it
            // does.
            steps.push_back({AttractPhase::Watching,
                             entry.unattended.atS
                                 ? wait(*entry.unattended.atS + pace.pictureS) + "{Space}"
                                 : "{idle}" + wait(pace.pictureS) + "{Space}"});
            break;
        case EntryEnd::ByItself:
            break;  // it comes back to the menu when it is done
    }
    return steps;
}

std::string attractReturnKeys(const CatalogueEntry& entry, const std::vector<AttractStep>& steps,
                              std::size_t current, bool currentPlayed) {
    const auto played = [&](std::size_t i) {
        return i < current || (i == current && currentPlayed);
    };
    std::string keys;
    bool dispatched = false;
    int typedDigits = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].phase == AttractPhase::TypingEntry && played(i)) ++typedDigits;
        if (steps[i].phase == AttractPhase::Dispatching) dispatched = played(i);
    }
    // Still at the prompt: take the typed digits back.
    if (!dispatched) {
        for (int i = 0; i < typedDigits; ++i) keys += "{Backspace}";
        return keys;
    }
    // The entry runs: answer its question at once and let it end.
    bool answered = true;
    std::string answerLeft;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].phase != AttractPhase::Answering || played(i)) continue;
        answered = false;
        const std::string& stepKeys = steps[i].keys;
        if (!stepKeys.ends_with("{Enter}")) answerLeft += stepKeys.substr(stepKeys.rfind('}') + 1);
    }
    if (!answered) keys += "{idle}" + answerLeft + "{Enter}";
    const bool watchingPlayed =
        !steps.empty() && steps.back().phase == AttractPhase::Watching && played(steps.size() - 1);
    if (watchingPlayed) return keys;
    switch (entry.end) {
        case EntryEnd::KeyWait:
            keys += "{idle}{Space}";
            break;
        case EntryEnd::RunsToAKey:
            keys += entry.unattended.atS ? "{Space}" : "{idle}{Space}";
            break;
        case EntryEnd::ByItself:
            break;
    }
    return keys;
}

AttractCycles::AttractCycles(std::vector<const CatalogueEntry*> entries, AttractOrder order,
                             std::uint32_t seed)
    : entries_(std::move(entries)), order_(order), random_(seed) {}

std::vector<const CatalogueEntry*> AttractCycles::next() {
    std::vector<const CatalogueEntry*> cycle = entries_;
    if (order_ == AttractOrder::Random && cycle.size() > 1) {
        // Fisher-Yates on the generator's own numbers: the standard
        // library's shuffle differs between libraries.
        for (std::size_t i = cycle.size() - 1; i > 0; --i) {
            std::swap(cycle[i], cycle[random_() % (i + 1)]);
        }
        if (cycle.front() == last_) std::swap(cycle.front(), cycle.back());
    }
    if (!cycle.empty()) last_ = cycle.back();
    return cycle;
}

}  // namespace kaleidra
