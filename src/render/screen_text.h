#pragma once
// The screen's text as lines, for whoever cannot see the picture: a reader
// of the page gets the rows of a text screen, and in a graphics mode the menu
// entry that was chosen and any text the program printed over the picture.

#include <string>
#include <vector>

#include "machine/adapter/frame.h"

namespace kaleidra {

// Every text row as UTF-8 (CP437 mapping, code 0 as a blank), trailing
// blanks dropped. In graphics modes a cell counts only where a character was
// printed (a cell of attribute 0 is blank).
std::vector<std::string> screenLines(const Frame& frame);

// The item of a menu screen that `answer` (the number typed at its prompt)
// chose, as the menu writes it ("12) Galaxy"); empty if none. Items are the
// parts of a line between vertical bars, up to a run of blanks.
std::string chosenMenuItem(const std::vector<std::string>& lines, const std::string& answer);

// Follows the screen from one frame to the next and gives what it says: the
// lines of a text screen; in a graphics mode the item chosen on the last
// text screen that was not blank (the number its last line ends with),
// then the printed lines that are not blank.
class ScreenReading {
public:
    // Returns whether the lines changed.
    bool follow(const Frame& frame);
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lastTextScreen_;
    std::vector<std::string> lines_;
};

}  // namespace kaleidra
