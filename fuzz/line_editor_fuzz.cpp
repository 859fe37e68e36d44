// Line input on arbitrary key sequences, twice: the editor alone against
// what each edit claims, then the console's inputLine and inputNumber on a
// headless machine in a mode, width and cursor position taken from the input.

#include <cfloat>
#include <cmath>
#include <vector>

#include "fuzz_machine.h"
#include "machine/console/line_editor.h"

using namespace kaleidra;
using namespace kaleidra::fuzz;

namespace {

// The low three bits of the first byte choose the kind of key and the upper five are the
// modifiers: 0x2B is Enter (3) with modifiers 5. The second byte is taken even by kinds that
// ignore it.
KeyEvent nextKey(FuzzInput& in) {
    const std::uint8_t kind = in.byte();
    const std::uint8_t value = in.byte();
    const std::uint8_t modifiers = (kind >> 3) & 31;
    switch (kind & 7) {
        case 0:
        case 1:
        case 2:
            return characterKey(value, modifiers);  // any code, control codes too
        case 3:
            return enterKey(modifiers);
        case 4:
            return backspaceKey(modifiers);
        case 5:
            // The top bit of kind decides whether Esc keeps its modifiers: 0x7D gives a plain Esc,
            // 0x85 one with modifiers 16.
            return escKey(modifiers & ((kind & 0x80) ? 31 : 0));
        case 6:
            return extendedKey(value, modifiers);
        default:
            return KeyEvent{value, in.byte(), modifiers};  // whatever a host might send
    }
}

// Replays the keys on a bare editor and holds the kind, character and count that apply() reports
// against the real change in the entry.
void checkEditor(const std::vector<KeyEvent>& keys) {
    LineEditor editor;
    for (const KeyEvent& key : keys) {
        // A copy, because apply() changes the entry it is compared with.
        const std::string before = editor.entry();
        const LineEditor::Edit edit = editor.apply(key);
        const std::string& after = editor.entry();
        if (after.size() > LineEditor::kMaxLength) fail("entry longer than the limit");
        switch (edit.kind) {
            case LineEditor::Edit::Append:
                // Control codes below 32 may arrive as keys but must not be appended.
                if (edit.character < 32 || edit.character != key.character ||
                    after != before + static_cast<char>(edit.character)) {
                    fail("append does not match the entry");
                }
                break;
            case LineEditor::Edit::Erase:
                // The count is tested against the old length first, so the subtraction below
                // cannot wrap. Erasing 1 from "abc" must leave "ab".
                if (edit.count == 0 || edit.count > before.size() ||
                    after != before.substr(0, before.size() - edit.count)) {
                    fail("erase does not match the entry");
                }
                break;
            case LineEditor::Edit::None:
                if (after != before) fail("entry changed without an edit");
                break;
            case LineEditor::Edit::Done: {
                if (after != before) fail("Enter changed the entry");
                // An entry that gives no value is accepted; only a value longer than its text is a
                // finding.
                const std::optional<std::string> value = readEntryValue(after);
                if (value && value->size() > after.size()) fail("value longer than its entry");
                // Later keys start a new entry, as they do for the console's next input call.
                editor = LineEditor();
                break;
            }
        }
    }
}

struct ModeChoice {
    int mode;
    int columns;
};
constexpr ModeChoice kModes[] = {{0, 80}, {0, 40}, {1, 40},  {2, 80},
                                 {7, 40}, {9, 80}, {12, 80}, {13, 40}};

// Plays the same keys through the headless host. The mode, width and positions come from the
// tables and grid sizes, so here, unlike in the other display targets, any ProgramFailure is a
// finding.
void checkConsole(FuzzInput& in, const std::vector<KeyEvent>& keys, bool armTrap) {
    KeyScript script;
    for (const KeyEvent& key : keys) script.items.emplace_back(key);
    FuzzMachine machine(std::move(script));
    const ModeChoice choice = kModes[in.byte() % std::size(kModes)];
    const std::uint8_t layout = in.byte();
    // Up to 99 characters, so a prompt can be wider than a row of 40 or 80 columns.
    const std::string prompt(in.byte() % 100, 'P');
    try {
        if (armTrap) machine.console.armEscapeTrap();
        machine.display.setScreenMode(choice.mode);
        machine.console.setTextWidth(choice.columns);
        for (int entry = 0; entry < 64; ++entry) {
            // locate counts from 1 while the cursor counts from 0. With 25 rows, byte 24 gives row
            // 25 and byte 25 gives row 1.
            const int row = in.byte() % machine.display.textRows() + 1;
            const int column = in.byte() % machine.display.textColumns() + 1;
            if (layout & 1) machine.console.locate(row, column, (layout & 2) != 0);
            // The modulo binds before the shift, so entry n tests bit n % 8 + 2 of layout: with
            // layout 4 entry 0 reads a number and entry 1 a line. Bits 3 and 4 double as the flags
            // passed to the two input calls.
            if ((layout >> entry % 8) & 4) {
                const float number = machine.console.inputNumber(prompt, (layout & 8) != 0);
                // The FLT_MAX bound turns away infinities too.
                if (std::isnan(number) || std::fabs(number) > FLT_MAX) fail("number out of range");
            } else {
                const std::string text = machine.console.inputLine(prompt, (layout & 16) != 0);
                if (text.size() > LineEditor::kMaxLength) fail("entry longer than the limit");
            }
            requireCursorOnGrid(machine.display);
        }
    } catch (const ProgramEnd& end) {
        // Esc through the trap, or the keys used up.
        if (end.status() != 0 && end.status() != 3) fail("unexpected end status");
    } catch (const ProgramFailure& failure) {
        fail("line input failed:", failure.what());
    }
    // Checked again because ProgramEnd can leave in the middle of an entry, past the check in the
    // loop.
    requireCursorOnGrid(machine.display);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t setup = in.byte();
    std::vector<KeyEvent> keys;
    const std::size_t keyCount = in.u16() % 2048;
    // Keys stop with the input, since zeros would only add characters of code 0. What is left
    // steers checkConsole; if nothing is, it runs 80-column mode 0 with no prompt, no locate and
    // text lines only.
    for (std::size_t i = 0; i < keyCount && !in.empty(); ++i) keys.push_back(nextKey(in));
    checkEditor(keys);
    checkConsole(in, keys, (setup & 1) != 0);
    return 0;
}
