// The console: printing and wrapping, line input, number conversion, keys,
// the clock and random numbers.

#include <gtest/gtest.h>

#include <cmath>

#include "machine/console/parse_number.h"
#include "machine/failure.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// Takes a row counted from 1, as locate does, while cellAt and cursor count from 0. Trailing
// spaces are dropped, so a blank row reads as an empty string.
std::string rowText(const Display& display, int row) {
    std::string text;
    for (int c = 0; c < display.textColumns(); ++c)
        text += static_cast<char>(display.cellAt(row - 1, c).code);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(ConsolePrint, AFullRowMovesDownOnlyWhenMoreTextFollows) {
    TestMachine m;
    const std::string eighty(80, 'x');
    m.console.printText(eighty, true);
    // The text fills the row exactly and the line end then moves down once. Wrapping at once as
    // well would leave the cursor on row 2.
    EXPECT_EQ(m.display.cursor().row, 1);
    EXPECT_EQ(m.display.cursor().column, 0);
    m.console.printText(eighty, false);
    // Without a line end the cursor stays on the full row. The move down is put off until the next
    // character, so a full bottom row does not scroll by itself.
    EXPECT_EQ(m.display.cursor().row, 1);
    m.console.printText("y", false);
    EXPECT_EQ(m.display.cursor().row, 2);
    EXPECT_EQ(rowText(m.display, 3), "y");
}

TEST(ConsolePrint, ScrollsAtTheBottomButNotWithoutALineEnd) {
    TestMachine m;
    m.console.printText("top", true);
    m.console.locate(25, 1);
    m.console.printText("DONE", false);
    EXPECT_EQ(rowText(m.display, 1), "top");
    EXPECT_EQ(rowText(m.display, 25), "DONE");
    // An empty text with a line end is enough to scroll: the top row is lost, DONE moves from row
    // 25 to 24, and the cursor stays on the bottom row, which is 24 counted from 0.
    m.console.printText("", true);
    EXPECT_EQ(rowText(m.display, 1), "");
    EXPECT_EQ(rowText(m.display, 24), "DONE");
    EXPECT_EQ(m.display.cursor().row, 24);
}

TEST(ConsolePrint, GraphicsModesHaveTheirGrid) {
    const struct {
        int mode, columns, rows;
    } cases[] = {{1, 40, 25}, {2, 80, 25}, {7, 40, 25}, {9, 80, 25}, {12, 80, 30}, {13, 40, 25}};
    for (const auto& c : cases) {
        TestMachine m;
        m.display.setScreenMode(c.mode);
        EXPECT_EQ(m.display.textColumns(), c.columns) << c.mode;
        EXPECT_EQ(m.display.textRows(), c.rows) << c.mode;
        m.console.locate(c.rows, c.columns);
        m.console.printText("\xDB", false);  // a solid block fills its cell
        // The cell size follows from the mode's pixel size and its grid: mode 12 has 640 by 480
        // pixels and 80 by 30 cells, so a cell is 8 by 16.
        const int cellWidth = m.display.modeInfo().width / c.columns;
        const int cellHeight = m.display.modeInfo().height / c.rows;
        EXPECT_EQ(m.display.pixel(m.display.modeInfo().width - 1, m.display.modeInfo().height - 1),
                  m.display.foreground())
            << c.mode;
        // This pixel is in the neighbouring cell, just left of the block's top left corner. In
        // mode 12 it is 631, 464. It must stay background, or the block is wider than its cell.
        EXPECT_EQ(m.display.pixel(m.display.modeInfo().width - cellWidth - 1,
                                  m.display.modeInfo().height - cellHeight),
                  0)
            << c.mode;
        EXPECT_EQ(m.console.readScreenChar(c.rows, c.columns), 0xDB);
    }
}

TEST(ConsoleLocate, RejectsPositionsOffTheGrid) {
    // The default text grid is 25 rows by 80 columns counted from 1, so 26, 81 and 0 are the
    // nearest values outside it.
    TestMachine m;
    EXPECT_THROW(m.console.locate(26, 1), ProgramFailure);
    EXPECT_THROW(m.console.locate(1, 81), ProgramFailure);
    EXPECT_THROW(m.console.locate(0, 1), ProgramFailure);
}

struct NumberCase {
    const char* text;
    double value;
};

// Reading stops at the first character that cannot continue the number, and text with no digits
// gives 0. The letter d marks an exponent as e does, and an exponent without digits is dropped, so
// "3e+" is 3.
TEST(ParseNumber, ReadsTheNumberATextBeginsWith) {
    const NumberCase cases[] = {
        {"07", 7},     {"7", 7},       {"10", 10},       {"1.", 1},       {".5", 0.5},
        {"", 0},       {"ab", 0},      {"-1", -1},       {"-0", 0},       {" \t\n42", 42},
        {"+3", 3},     {"7x", 7},      {"2.5PI", 2.5},   {"1e3", 1000},   {"1E+2x", 100},
        {"1d-1", 0.1}, {"3e", 3},      {"3e+", 3},       {"-.25", -0.25}, {"-", 0},
        {".", 0},      {"0.01", 0.01}, {"1e-40", 1e-40}, {"12 3", 12},
    };
    for (const NumberCase& c : cases) EXPECT_DOUBLE_EQ(parseNumber(c.text), c.value) << c.text;
    // A value too large for a double becomes infinity and one too small becomes 0, rather than an
    // error. The 5000 nines get there through digits alone, with no exponent.
    EXPECT_TRUE(std::isinf(parseNumber("1e999")));
    EXPECT_EQ(parseNumber("1e-999"), 0.0);
    EXPECT_EQ(parseNumber(std::string(5000, '9')), std::numeric_limits<double>::infinity());
}

// Unlike parseNumber, the whole text must be the number. Blanks around it are accepted and an
// empty text is 0, but anything left over gives nullopt: "1 2" is refused here, where parseNumber
// reads 12 from "12 3".
TEST(ParseNumber, WholeNumberEntries) {
    EXPECT_EQ(parseWholeNumber(" 12 "), 12.0);
    EXPECT_EQ(parseWholeNumber(""), 0.0);
    EXPECT_EQ(parseWholeNumber("-2.5e1"), -25.0);
    EXPECT_EQ(parseWholeNumber("12a"), std::nullopt);
    EXPECT_EQ(parseWholeNumber("abc"), std::nullopt);
    EXPECT_EQ(parseWholeNumber("1 2"), std::nullopt);
}

struct InputCase {
    const char* typed;  // key script
    const char* value;
    int redos;
};

// Quotes keep blanks and commas as part of the value, and a missing closing quote is accepted.
// Text after a comma or after a closing quote makes the console ask again, while a comma with
// nothing behind it does not. Shift+Esc discards what was typed so far, and Backspace on an empty
// entry does nothing.
TEST(ConsoleInput, EntriesAreTrimmedUnquotedAndRedoneAfterAComma) {
    const InputCase cases[] = {
        {"  07  {Enter}", "07", 0},
        {"\"  a, b \"{Enter}", "  a, b ", 0},
        {"\"open{Enter}", "open", 0},
        {"a,b{Enter}c{Enter}", "c", 1},
        {"a,{Enter}", "a", 0},
        {"\"x\"y{Enter}z{Enter}", "z", 1},
        {"ab{Backspace}c{Enter}", "ac", 0},
        {"{Backspace}{Backspace}q{Enter}", "q", 0},
        {"abc{Shift+Esc}d{Enter}", "d", 0},
        {"{Up}{F1}x{Enter}", "x", 0},
    };
    for (const InputCase& c : cases) {
        TestMachine m(c.typed);
        EXPECT_EQ(m.console.inputLine("Name", true), c.value) << c.typed;
        int redos = 0;
        // The repeats are counted from the messages left on the screen, which works because these
        // entries are too short to scroll any away.
        for (int row = 1; row <= 25; ++row) redos += rowText(m.display, row) == "Redo from start";
        EXPECT_EQ(redos, c.redos) << c.typed;
    }
}

TEST(ConsoleInput, PromptEchoAndBackspaceOnScreen) {
    TestMachine m("12{Backspace}3{Enter}");
    m.console.locate(23, 1);
    m.console.inputLine("Enter number of effect(00 to quit):", false);
    EXPECT_EQ(rowText(m.display, 23), "Enter number of effect(00 to quit):13");
    // The cursor counts from 0, so 23 is the row below the prompt: Enter has ended the line.
    EXPECT_EQ(m.display.cursor().row, 23);
    EXPECT_EQ(m.display.cursor().column, 0);
}

TEST(ConsoleInput, BackspaceReachesBackAcrossAWrappedRow) {
    // The 35 prompt characters leave room for 45 on row 23, so 60 typed ones wrap after 45 and put
    // 5 a's and 10 b's on row 24. Fifteen Backspaces remove exactly those, so the erasing ends at
    // the row boundary.
    std::string typed = std::string(50, 'a') + std::string(10, 'b');
    for (int i = 0; i < 15; ++i) typed += "{Backspace}";
    TestMachine m(typed + "{Enter}");
    m.console.locate(23, 1);
    EXPECT_EQ(m.console.inputLine(std::string(35, 'p'), false).size(), 45u);
    EXPECT_EQ(rowText(m.display, 23), std::string(35, 'p') + std::string(45, 'a'));
    EXPECT_EQ(rowText(m.display, 24), "");
}

// Backspace takes back an echoed character on the top row too: an entry
// typed there, one that wrapped from it and is erased back onto it, and
// one whose row scrolled up when it wrapped at the bottom.
TEST(ConsoleInput, BackspaceErasesOnTheTopRowAndOnARowScrolledUp) {
    // In the two wrapping cases 35 + 50 characters put 5 on the next row, and 10 Backspaces erase
    // those and 5 more across the boundary. Starting on row 25, the wrap scrolls the prompt up to
    // row 24, so the erasing must follow the text to its new row.
    const struct {
        const char* name;
        int row;
        int typed, erased;
        int promptRow;  // where the prompt ends up
        int cursorRow;  // 1-based, after the entry
    } cases[] = {
        {"on the top row", 1, 2, 1, 1, 2},
        {"wrapped from the top row", 1, 50, 10, 1, 2},
        {"scrolled up from the bottom", 25, 50, 10, 24, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string keys(static_cast<std::size_t>(c.typed), 'a');
        for (int i = 0; i < c.erased; ++i) keys += "{Backspace}";
        TestMachine m(keys + "{Enter}");
        m.console.locate(c.row, 1);
        const std::string prompt(35, 'p');
        EXPECT_EQ(m.console.inputLine(prompt, false).size(),
                  static_cast<std::size_t>(c.typed - c.erased));
        // At most 45 kept characters fit beside the prompt in 80 columns. The cases keep 1, 40 and
        // 40.
        const std::string kept(static_cast<std::size_t>(std::min(c.typed - c.erased, 45)), 'a');
        EXPECT_EQ(rowText(m.display, c.promptRow), prompt + kept);
        EXPECT_EQ(rowText(m.display, c.promptRow + 1), "");
        EXPECT_EQ(m.display.cursor().row + 1, c.cursorRow);
    }
}

TEST(ConsoleInput, NumbersAreRedoneUntilTheyAreNumbers) {
    // The first three entries are refused: one is not a number, one is a number in quotes, and one
    // has a comma. That makes three messages before 2.5 is taken.
    TestMachine m("abc{Enter}\"5\"{Enter}1,5{Enter}2.5{Enter}");
    EXPECT_FLOAT_EQ(m.console.inputNumber("Size in pixels:", false), 2.5f);
    int redos = 0;
    for (int row = 1; row <= 25; ++row) redos += rowText(m.display, row) == "Redo from start";
    EXPECT_EQ(redos, 3);

    TestMachine big("1e39{Enter}");
    // 1e39 is above the largest float, about 3.4e38, and is held at that limit instead of becoming
    // infinity.
    EXPECT_EQ(big.console.inputNumber("?", false), FLT_MAX);
    TestMachine empty("{Enter}");
    EXPECT_EQ(empty.console.inputNumber("?", false), 0.0f);
}

TEST(ConsoleKeys, WaitKeyTakesTypedAheadKeysAndExtendedKeysHaveTwoCharacters) {
    TestMachine m("a{Up}");
    EXPECT_EQ(m.console.waitKey(), "a");
    // The explicit length is needed because the text begins with a zero character, where a plain C
    // string would end.
    EXPECT_EQ(m.console.waitKey(), std::string("\0H", 2));
    EXPECT_EQ(m.console.pollKey(), "");
}

TEST(ConsoleKeys, ScriptUsedUpDuringAWaitEndsWithStatusThree) {
    TestMachine m("");
    // The exception is caught by hand because its status has to be read. Status 3 tells a script
    // that ran out from the 0 of an Esc that ends the program.
    try {
        m.console.waitKey();
        FAIL() << "waitKey returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status(), 3);
    }
}

TEST(ConsoleEscapeTrap, OnlyEscWithoutShiftStatesEndsTheProgram) {
    for (const char* key :
         {"{Shift+Esc}", "{Ctrl+Esc}", "{Alt+Esc}", "{NumLock+Esc}", "{CapsLock+Esc}"}) {
        // With any of these shift states the armed trap lets the Esc through, and waitKey returns
        // it as an ordinary key.
        TestMachine m(key);
        m.console.armEscapeTrap();
        EXPECT_EQ(m.console.waitKey(), "\x1b") << key;
    }
    // A typed-ahead Esc ends the program at the first step after arming.
    TestMachine m("{Esc}");
    // Arming itself looks at the keys already typed, so the exception comes from this call and not
    // from a later wait.
    EXPECT_THROW(m.console.armEscapeTrap(), ProgramEnd);
    TestMachine unarmed("{Esc}");
    EXPECT_EQ(unarmed.console.waitKey(), "\x1b");
}

TEST(ConsoleEscapeTrap, AWaitGoesOnUntilAnotherKeyThenTheProgramEnds) {
    // Here the Esc is not yet there when the trap is armed, or arming would throw outside the try
    // block. It arrives during waitKey, which still waits for the x one second later before the
    // program ends.
    TestMachine m("{idle}{Esc}{wait 1}x");
    m.console.armEscapeTrap();
    try {
        m.console.waitKey();
        FAIL() << "waitKey returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status(), 0);
        EXPECT_DOUBLE_EQ(m.host.now(), 1.0);  // not before the x arrived
    }
}

TEST(ConsoleClock, TicksAbout18Point2TimesASecond) {
    TestMachine m("", modesOf(Adapter::Vga), 3600.0);
    const float start = m.console.secondsSinceMidnight();
    EXPECT_NEAR(start, 3600.0f, 0.06f);
    int readings = 0;
    float last = start;
    // One second is a little over 18.2 ticks. After 18 ticks the clock is 0.989 s past the start
    // and the loop goes on, so the 19th reading ends it.
    while (last < start + 1.0f) {
        const float now = m.console.secondsSinceMidnight();
        EXPECT_GT(now, last);  // every reading after the first sleeps to the next tick
        last = now;
        ++readings;
    }
    EXPECT_EQ(readings, 19);  // 18 ticks make 0.989 s
    EXPECT_NEAR(m.host.now(), 19 / Console::kTicksPerSecond, 0.055);
    // The reading that set start did not sleep, so the waits equal the readings made in the loop.
    EXPECT_EQ(m.host.waits, readings);
}

TEST(ConsoleClock, AWaitThatSpansMidnightEndsAfterItsDuration) {
    TestMachine m("", modesOf(Adapter::Vga), 86399.5);
    const float start = m.console.secondsSinceMidnight();
    // The limit is about 86400.5. If the clock fell back to 0 at midnight while the loop polls it,
    // the limit would never be reached, so the readings must run on past 86400.
    while (m.console.secondsSinceMidnight() < start + 1.0f) {
    }
    EXPECT_NEAR(m.host.now(), 1.0, 0.1);
    // Once the waiting loop is over, the clock reads the new day.
    m.console.printText("", false);
    EXPECT_LT(m.console.secondsSinceMidnight(), 2.0f);
}

// The day's last tick ends exactly at midnight, not a tick's length later:
// a wait for the next reading from the last tick of the day wakes at
// 86400.000 s.
TEST(ConsoleClock, TheDaysLastTickEndsAtMidnight) {
    const double startS = 86399.999;  // within the day's last tick, from 86399.998 s
    TestMachine m("", modesOf(Adapter::Vga), startS);
    // This first reading returns without sleeping, which is why a single wait is expected below.
    m.console.secondsSinceMidnight();
    // The next reading sleeps to the next tick: the new day's first.
    EXPECT_EQ(m.console.secondsSinceMidnight(), 86400.0f);
    EXPECT_EQ(m.host.waits, 1);
    // The sleep is about 0.001 s. A full tick would last about 0.055 s and miss this tolerance by
    // far.
    EXPECT_NEAR(startS + m.host.now(), 86400.0, 1e-6);
}

TEST(ConsoleRandom, SeedsGiveTheirOwnSequences) {
    RandomGenerator a, b, c;
    a.seed(36000.0);
    b.seed(36000.0546875);  // the next clock tick
    c.seed(36000.0);
    int same = 0;
    for (int i = 0; i < 100; ++i) {
        const float x = a.next();
        // Two different sequences may still agree by chance, so up to two equal draws out of 100
        // are tolerated.
        same += x == b.next();
        EXPECT_EQ(x, c.next());
    }
    EXPECT_LT(same, 3);
}

TEST(ConsoleRandom, RepeatableForASeedAndWithinRange) {
    TestMachine a, b;
    // The two calls pass different seeds, yet both machines must give the same numbers, because
    // the fixed seed replaces the argument.
    a.console.seedRandom(123.25);  // a fixed seed given to the machine wins
    b.console.seedRandom(999);
    for (int i = 0; i < 1000; ++i) {
        const float r = a.console.randomUnit();
        EXPECT_EQ(r, b.console.randomUnit());
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

}  // namespace
}  // namespace kaleidra::testing
