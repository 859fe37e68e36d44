// Text output with arbitrary bytes at arbitrary cursor positions in every
// mode: the cursor stays on the grid, the last byte printed stands where the
// cursor says, and only the defined failures end an operation.

#include <vector>

#include "fuzz_machine.h"

using namespace kaleidra;
using namespace kaleidra::fuzz;

namespace {

struct ModeChoice {
    int mode;
    int columns;
};
// Each pair must be one the default VGA machine accepts, as the set-up calls that use it stand
// outside the try.
constexpr ModeChoice kModes[] = {{0, 80}, {0, 40}, {1, 40},  {2, 80},
                                 {7, 40}, {9, 80}, {12, 80}, {13, 40}};

// Where the last character written stands: before the cursor, or under it
// when the row is full and the wrap waits for more text.
void checkLastCharacter(const Display& display, std::uint8_t last) {
    // Columns count from 0. After a character in column 4 the cursor is at 5; after one in column
    // 79 of an 80-column row it stays at 79 with wrapPending set.
    const Display::Cursor& cursor = display.cursor();
    const int column = cursor.wrapPending ? cursor.column : cursor.column - 1;
    // fail() does not return, so cellAt is not asked for column -1.
    if (column < 0) fail("cursor at the start of a row after text");
    // The raw byte is compared, so a control code such as 10 must stand in its cell like any
    // letter.
    if (display.cellAt(cursor.row, column).code != last)
        fail("last character not under the cursor");
}

// Runs one operation, with three of the eight choices going to printing, and then checks the
// cursor. An operation that throws skips that check, and the next one starts from the state it
// left.
void runOperation(FuzzMachine& machine, FuzzInput& in) {
    Console& console = machine.console;
    Display& display = machine.display;
    switch (in.byte() % 8) {
        case 0: {
            const double row = in.number();
            const double column = in.number();
            // 0 leaves the cursor switch out, 1 passes true and 2 passes false.
            const std::uint8_t switchCursor = in.byte() % 3;
            console.locate(row, column,
                           switchCursor ? std::optional<bool>(switchCursor == 1) : std::nullopt);
            break;
        }
        case 1:
        case 2:
        case 3: {
            // A quarter of the first bytes choose a length up to 4095, more than the 2000 cells of
            // an 80 by 25 screen, so the text has to scroll. bytes() shortens it to what the input
            // still holds.
            const std::size_t length = (in.byte() % 4 == 0) ? in.u16() % 4096 : in.byte() % 100;
            const std::string_view text = in.bytes(length);
            const bool endLine = in.byte() & 1;
            console.printText(text, endLine);
            if (endLine) {
                // A pending wrap counts as unfinished here, because the line end must have used it
                // up.
                if (display.cursor().column != 0 || display.cursor().wrapPending) {
                    fail("a finished line leaves the cursor mid-row");
                }
            } else if (!text.empty()) {
                // Reached only with text present: back() on an empty view is undefined, and
                // printing nothing leaves no character to look for.
                checkLastCharacter(display, static_cast<std::uint8_t>(text.back()));
            }
            break;
        }
        case 4: {
            const double first = in.number();
            const double second = in.number();
            // Both numbers are read before this choice, so they use up input even when one or both
            // are left out.
            const std::uint8_t which = in.byte() % 4;
            display.setColors(which & 1 ? std::optional<double>(first) : std::nullopt,
                              which & 2 ? std::optional<double>(second) : std::nullopt);
            break;
        }
        case 5:
            console.clearScreen();
            break;
        case 6: {
            const double row = in.number();
            const double column = in.number();
            const int code = console.readScreenChar(row, column);
            // Positions off the grid may end in a defined failure; a call that returns must give a
            // byte's value.
            if (code < 0 || code > 255) fail("screen character out of range");
            break;
        }
        default:
            console.setTextWidth(in.number());
            break;
    }
    requireCursorOnGrid(display);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    FuzzMachine machine;
    const ModeChoice choice = kModes[in.byte() % std::size(kModes)];
    machine.display.setScreenMode(choice.mode);
    // The width follows the mode, since it is the chosen mode's text width that is being set.
    machine.console.setTextWidth(choice.columns);
    // Stopping at the end of the input avoids a tail of zero bytes, each round of which would be
    // locate(0, 0).
    for (int operation = 0; operation < 256 && !in.empty(); ++operation) {
        try {
            runOperation(machine, in);
        } catch (const ProgramFailure& failure) {
            requireDefinedFailure(failure);
        }
    }
    return 0;
}
