/*
 * Turns frames into lines of text and remembers the last reading, so that a caller hears only of
 * changes. follow() reads each frame through screenLines() and stores every text screen that is
 * not blank. In a graphics mode it takes the number at the end of that stored screen and has
 * chosenMenuItem() find the entry, so the menu's frame must have been followed before the graphics
 * one.
 */
#include "render/screen_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "machine/console/cp437.h"

namespace kaleidra {

namespace {

// Three bytes in UTF-8, which is why the search steps over its size and not over one character.
constexpr std::string_view kVerticalBar = "\u2502";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The leading number of "12) Galaxy", or -1.
long itemNumber(std::string_view item) {
    long number = 0;
    std::size_t digits = 0;
    while (digits < item.size() && digits < 6 &&
           std::isdigit(static_cast<unsigned char>(item[digits]))) {
        number = number * 10 + (item[digits] - '0');
        ++digits;
    }
    // At most six digits are read, so the number cannot overflow; in "1234567)" a digit stands
    // where the bracket must be, which gives -1.
    if (digits == 0 || digits >= item.size() || item[digits] != ')') return -1;
    return number;
}

// The number the last line ends with: what was typed at its prompt.
std::string answerOf(const std::vector<std::string>& lines) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::string_view text = trimmed(*line);
        if (text.empty()) continue;
        std::size_t start = text.size();
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
        // A line that ends in no digit gives an empty answer, for which chosenMenuItem() finds
        // nothing.
        return std::string(text.substr(start));
    }
    return {};
}

}  // namespace

std::vector<std::string> screenLines(const Frame& frame) {
    std::vector<std::string> lines(static_cast<std::size_t>(frame.textRows));
    for (int row = 0; row < frame.textRows; ++row) {
        std::string& line = lines[static_cast<std::size_t>(row)];
        std::size_t kept = 0;
        for (int column = 0; column < frame.textColumns; ++column) {
            const TextCell& cell = frame.cell(row, column);
            const bool printed = frame.isText || cell.attribute != 0;
            const std::uint8_t code = printed && cell.code != 0 ? cell.code : ' ';
            line += cp437ToUtf8(code);
            // Counted in bytes after the whole character is added, so the cut below never splits
            // one.
            if (code != ' ') kept = line.size();
        }
        line.resize(kept);
    }
    return lines;
}

std::string chosenMenuItem(const std::vector<std::string>& lines, const std::string& answer) {
    // The bracket gives the answer the form of an item. Numbers are compared, not text, so "07"
    // finds "7) ...".
    const long wanted = itemNumber(answer + ")");
    if (wanted < 0) return {};
    for (const std::string& line : lines) {
        std::string_view rest = line;
        while (!rest.empty()) {
            const std::size_t bar = rest.find(kVerticalBar);
            std::string_view item = trimmed(rest.substr(0, bar));
            rest = bar == std::string_view::npos ? std::string_view{}
                                                 : rest.substr(bar + kVerticalBar.size());
            // `wanted` is not negative here, so the -1 of a part without a number never matches.
            if (itemNumber(item) != wanted) continue;
            return std::string(item.substr(0, item.find("  ")));
        }
    }
    return {};
}

bool ScreenReading::follow(const Frame& frame) {
    std::vector<std::string> lines = screenLines(frame);
    if (frame.isText) {
        // A screen cleared on the way to a graphics mode says nothing.
        if (std::any_of(lines.begin(), lines.end(),
                        [](const std::string& line) { return !line.empty(); })) {
            lastTextScreen_ = lines;
        }
    } else {
        std::vector<std::string> reading;
        // The stored text screen stays in place, so each later graphics frame finds the same item
        // and an unchanged picture text counts as no change.
        const std::string item = chosenMenuItem(lastTextScreen_, answerOf(lastTextScreen_));
        if (!item.empty()) reading.push_back(item);
        for (std::string& line : lines) {
            if (!line.empty()) reading.push_back(std::move(line));
        }
        lines = std::move(reading);
    }
    if (lines == lines_) return false;
    lines_ = std::move(lines);
    return true;
}

}  // namespace kaleidra
