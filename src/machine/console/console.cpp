/*
 * Carries out a program's text, keyboard, clock and random-number operations against a Display and
 * a StepService. An operation announces itself with step(), does its work and reports a drawing or
 * light charge, while helpers such as writeText and newLine skip that accounting so that several
 * operations can share them. Text output meets at the display's cursor, whose wrapPending flag
 * delays the move to a new row. Line input echoes keys through the same path and records where
 * each one landed, so that erasing still works after scrolling. Key polls and clock readings
 * compare operation numbers to recognise a busy wait, and sleep until the next clock tick instead
 * of spinning.
 */
#include "machine/console/console.h"

#include <cfloat>
#include <cmath>

#include "machine/arguments.h"
#include "machine/console/line_editor.h"
#include "machine/failure.h"
#include "machine/numbers.h"

namespace kaleidra {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Sleeps end this far past the next tick's start: the start, read back as a
// tick, can round down to the tick before, and the wait would never move on.
constexpr double kTickMarginS = 1e-9;

}  // namespace

Console::Console(StepService& steps, Display& display, ConsoleConfig config)
    : steps_(steps), display_(display), config_(config) {}

void Console::clearScreen() {
    steps_.step();
    display_.clearText();
    steps_.chargeDrawing(0);
}

void Console::setTextWidth(double columns) {
    steps_.step();
    display_.setTextColumns(rangedArgument(columns, 0, 255));
    steps_.chargeDrawing(0);
}

// Takes 1-based positions and stores them 0-based, so row 1, column 1 becomes cell (0, 0).
// Clearing wrapPending matters: a wrap left over from earlier text would otherwise send the next
// character to a new row instead of the requested cell.
void Console::locate(double row, double column, std::optional<bool> cursorOn) {
    steps_.step();
    Display::Cursor& cursor = display_.cursor();
    cursor.row = rangedArgument(row, 1, display_.textRows()) - 1;
    cursor.column = rangedArgument(column, 1, display_.textColumns()) - 1;
    cursor.wrapPending = false;
    if (cursorOn) cursor.visible = *cursorOn;
    display_.markChanged();
    steps_.chargeLight();
}

void Console::printText(std::string_view text, bool endLine) {
    steps_.step();
    writeText(text);
    if (endLine) newLine();
    steps_.chargeDrawing(0);
}

void Console::newLine() {
    Display::Cursor& cursor = display_.cursor();
    cursor.wrapPending = false;
    cursor.column = 0;
    if (cursor.row + 1 < display_.textRows()) {
        ++cursor.row;
    } else {
        display_.scrollTextUp();
        // Counted so that eraseEcho can work out how far a recorded cell has moved up since it was
        // written.
        ++scrolls_;
    }
    display_.markChanged();
}

void Console::writeText(std::string_view text) {
    Display::Cursor& cursor = display_.cursor();
    for (const char c : text) {
        // A full row moves down only when more text follows.
        if (cursor.wrapPending) newLine();
        display_.putCharacter(cursor.row, cursor.column, static_cast<std::uint8_t>(c));
        if (cursor.column + 1 < display_.textColumns()) {
            ++cursor.column;
        } else {
            // The cursor stays on the last column. With 40 columns, 40 characters from column 0
            // leave it at column 39 with the wrap pending, so a full bottom row does not scroll
            // until more output comes.
            cursor.wrapPending = true;
        }
    }
}

void Console::eraseEcho(std::size_t count) {
    Display::Cursor& cursor = display_.cursor();
    for (; count > 0 && !echo_.empty(); --count) {
        const EchoCell cell = echo_.back();
        echo_.pop_back();
        // A cell echoed at row 24 when scrolls_ was 3 is at row 22 once scrolls_ is 5. One echoed
        // at row 1 gives -1 and has no cell left to blank.
        const long long row = cell.row - static_cast<long long>(scrolls_ - cell.scrolls);
        if (row < 0) continue;  // scrolled off the top
        cursor.row = static_cast<int>(row);
        cursor.column = cell.column;
        cursor.wrapPending = false;
        display_.putCharacter(cursor.row, cursor.column, ' ');
    }
}

// Escape does not interrupt the entry: the wait is told not to end on it, and a pending one is
// acted on only after the line is finished and the cursor has moved down.
std::string Console::readEntry(std::string_view prompt, bool addQuestionMark) {
    writeText(prompt);
    if (addQuestionMark) writeText("? ");
    LineEditor editor;
    // Erasing stops when this list is empty, so it can never reach back into the prompt.
    echo_.clear();
    Display::Cursor& cursor = display_.cursor();
    for (;;) {
        const KeyEvent key = steps_.waitForKey(/*endOnEscape=*/false);
        const LineEditor::Edit edit = editor.apply(key);
        if (edit.kind == LineEditor::Edit::Done) break;
        if (edit.kind == LineEditor::Edit::Erase) eraseEcho(edit.count);
        if (edit.kind == LineEditor::Edit::Append) {
            // The wrap has to happen before the cell is recorded. Left to writeText, it would come
            // afterwards, and the record would name the previous character's cell.
            if (cursor.wrapPending) newLine();
            echo_.push_back({cursor.row, cursor.column, scrolls_});
            const char c = static_cast<char>(edit.character);
            writeText(std::string_view(&c, 1));
        }
    }
    newLine();
    steps_.endIfEscapePending();
    return editor.entry();
}

std::string Console::inputLine(std::string_view prompt, bool addQuestionMark) {
    steps_.step();
    for (;;) {
        const std::optional<std::string> value = readEntryValue(readEntry(prompt, addQuestionMark));
        if (value) return *value;
        writeText("Redo from start");
        newLine();
    }
}

float Console::inputNumber(std::string_view prompt, bool addQuestionMark) {
    steps_.step();
    for (;;) {
        const std::string entry = readEntry(prompt, addQuestionMark);
        const std::optional<std::string> value = readEntryValue(entry);
        // A quoted entry is text, never a number.
        if (value && entry.find('"') == std::string::npos) {
            if (const std::optional<double> number = parseWholeNumber(*value)) {
                // Beyond single range the entry saturates, as the PC's input did.
                return single(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, *number)));
            }
        }
        writeText("Redo from start");
        newLine();
    }
}

std::string Console::waitKey() {
    steps_.step();
    return keyText(steps_.waitForKey());
}

std::string Console::pollKey() {
    steps_.step();
    steps_.chargeLight();
    const std::uint64_t operation = steps_.operationNumber();
    std::optional<KeyEvent> key = steps_.takeKey();
    // If the last empty poll was operation 40, a poll numbered 41 sleeps for up to a tick and
    // looks once more. If another operation took 41, the poll at 42 returns empty at once.
    if (!key && lastEmptyPollOperation_ + 1 == operation) {
        // Nothing but polling since the last empty poll: a wait for a key.
        sleepToNextTick(WaitKind::Key);
        key = steps_.takeKey();
    }
    if (!key) {
        lastEmptyPollOperation_ = operation;
        return {};
    }
    return keyText(*key);
}

int Console::readScreenChar(double row, double column) {
    steps_.step();
    const int r = rangedArgument(row, 1, display_.textRows());
    const int c = rangedArgument(column, 1, display_.textColumns());
    steps_.chargeLight();
    return display_.cellAt(r - 1, c - 1).code;
}

// Splits the clock into a day number and a tick within that day. An absolute time of 86401 s gives
// day 1 and the tick that contains second 1.
Console::ClockReading Console::readClock() const {
    const double absolute = config_.clockStartS + steps_.now();
    ClockReading reading;
    reading.day = static_cast<long long>(std::floor(absolute / kSecondsPerDay));
    const double timeOfDay = absolute - static_cast<double>(reading.day) * kSecondsPerDay;
    reading.tick = static_cast<long long>(std::floor(timeOfDay * kTicksPerSecond));
    return reading;
}

void Console::sleepToNextTick(WaitKind kind) {
    // Ticks count from midnight, and the day's last tick ends at midnight.
    const ClockReading now = readClock();
    const double next = std::fmin((now.tick + 1) / kTicksPerSecond, kSecondsPerDay);
    // The target is built on the clock's scale, so clockStartS is taken off again to match
    // steps_.now().
    steps_.sleepUntil(
        static_cast<double>(now.day) * kSecondsPerDay + next + kTickMarginS - config_.clockStartS,
        kind);
    steps_.endIfEscapePending();
}

float Console::secondsSinceMidnight() {
    steps_.step();
    steps_.chargeLight();
    const std::uint64_t operation = steps_.operationNumber();
    const bool continuing = lastClockOperation_ + 1 == operation;

    ClockReading now = readClock();
    if (continuing && now.absoluteTick() == lastClockTick_) {
        // The program reads the clock again and again: sleep to the next tick.
        sleepToNextTick(WaitKind::Clock);
        now = readClock();
    }
    const long long day = now.day;
    const long long tick = now.tick;
    // A new run of readings counts from its own day. A run begun on day 0 reads 86402 two seconds
    // into day 1, while a fresh run started then reads 2.
    if (!continuing) sequenceDay_ = day;
    lastClockTick_ = now.absoluteTick();
    lastClockOperation_ = operation;
    // Within one unbroken run of readings the clock does not fall back at
    // midnight, so a wait that spans it ends after its intended duration.
    return single(tick / kTicksPerSecond +
                  static_cast<double>(day - sequenceDay_) * kSecondsPerDay);
}

float Console::randomUnit() {
    steps_.step();
    steps_.chargeLight();
    return random_.next();
}

void Console::seedRandom(double seed) {
    steps_.step();
    // A configured fixed seed replaces whatever the program passes, which makes its random
    // sequence repeatable.
    random_.seed(config_.fixedSeed.value_or(seed));
    steps_.chargeLight();
}

// Arms the trap before step(), so that this operation's own step already runs with it in force.
void Console::armEscapeTrap() {
    steps_.armEscapeTrap();
    steps_.step();
}

void Console::endProgram() { throw ProgramEnd(0); }

void Console::showFailure(std::string_view message) {
    // Starts the message on a fresh row unless the cursor is already at the start of one.
    const Display::Cursor& cursor = display_.cursor();
    if (cursor.column != 0 || cursor.wrapPending) newLine();
    writeText(message);
    newLine();
}

}  // namespace kaleidra
