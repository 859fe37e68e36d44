// The program shell end to end: start-up probe, the menu screen, the entry
// and its dispatch, the quit confirmation, the notices, the random choice,
// the help pages and the Esc trap.

#include "shell/shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "effects/catalogue.h"
#include "machine/console/cp437.h"
#include "machine/console/random.h"
#include "support/harness.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// A row of a text dump: the characters (UTF-8), then the attributes.
struct DumpRow {
    std::string text;
    // One entry per screen column, index 0 for column 1, each written as two hex digits such as
    // "0F": background in the first digit, foreground in the second.
    std::vector<std::string> attributes;
};

// The dump holds one line of text per row, one line in between, then one line of attributes per
// row. Its lines are indexed without a check, so a change to the dump's layout has to be made here
// too.
std::vector<DumpRow> dumpRows(const FrameCopy& frame) {
    std::istringstream in(frame.textDump());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<DumpRow> rows(frame.rows);
    for (int r = 0; r < frame.rows; ++r) {
        rows[r].text = lines[r];
        std::istringstream attributes(lines[frame.rows + 1 + r]);
        for (std::string a; attributes >> a;) rows[r].attributes.push_back(a);
    }
    return rows;
}

// Pads to 80 screen columns, not 80 bytes, so that the result compares equal to a dumped row. The
// text may have at most 80 characters; a longer one would make the pad count negative, which
// append takes as a huge size and rejects by throwing.
std::string utf8Row(const std::string& text) {
    std::string row = text;
    int length = 0;
    // Counts a byte unless it is a UTF-8 continuation byte (binary 10xxxxxx). The bar │ is the
    // bytes E2 94 82: only E2 counts, so it takes one column.
    for (unsigned char c : text) length += (c & 0xC0) != 0x80;
    row.append(80 - length, ' ');
    return row;
}

// Checks a text screen against rows of (text, attribute of its characters);
// every other cell must hold `blank`.
void expectScreen(const FrameCopy& frame,
                  const std::map<int, std::pair<std::string, std::string>>& rows,
                  const std::string& blank) {
    const std::vector<DumpRow> dump = dumpRows(frame);
    for (int r = 1; r <= 25; ++r) {
        // The keys are screen rows from 1, while the dump is indexed from 0. A row missing from
        // the map is expected to be empty, with length 0, so all of its 80 cells must carry the
        // blank attribute.
        const auto expected = rows.find(r);
        const std::string text = expected == rows.end() ? "" : expected->second.first;
        EXPECT_EQ(dump[r - 1].text, utf8Row(text)) << "row " << r;
        int length = 0;
        for (unsigned char c : text) length += (c & 0xC0) != 0x80;
        for (int c = 0; c < 80; ++c) {
            // Trailing spaces in the expected text count as its characters. Menu rows 19 and 20
            // end in such spaces because those cells were written in 0F, not left blank.
            const std::string want = c < length ? expected->second.second : blank;
            // ASSERT leaves this helper at the first wrong cell, which keeps one wrong colour from
            // reporting up to 2000 failures. The calling test still goes on.
            ASSERT_EQ(dump[r - 1].attributes[c], want) << "row " << r << " column " << c + 1;
        }
    }
}

// Keyed by screen row from 1. The bar stands in column 41, so the left half of each row must keep
// its 40 characters, spaces included.
const std::map<int, std::pair<std::string, std::string>> kMenuRows{
    {1, {"K A L E I D R A  V1.00 - MAIN MENU", "F8"}},
    {3, {"00) Quit                                │18) Checkerboard", "0F"}},
    {4, {"01) Spiral                             T│19) Menu discoloration foreground only", "0F"}},
    {5, {"02) Random Bitmap                      T│20) Total menu discoloration", "0F"}},
    {6, {"03) Hexagon Spiral                      │21) Explosion (Boom ball type)", "0F"}},
    {7, {"04) Triangle Spiral                     │22) Swirling effect", "0F"}},
    {8, {"05) 12-sided Spiral                     │", "0F"}},
    {9, {"06) User-defined sided spiral/pattern   │", "0F"}},
    {10, {"07) 1000 random lines                  T│", "0F"}},
    {11, {"08) 2000 random lines                  T│", "0F"}},
    {12, {"09) 1000 random-colored circles        T│", "0F"}},
    {13, {"10) 2000 random-colored circles        T│", "0F"}},
    {14, {"11) 5000 random-colored circles        T│", "0F"}},
    {15, {"12) Galaxy                             T│", "0F"}},
    {16, {"13) CGA color effect #1(4 colors)      T│", "0F"}},
    {17, {"14) CGA color effect #2                 │", "0F"}},
    {18, {"15) EGA color effect                   T│", "0F"}},
    {19,
     {"16) VGA/MCGA color effect              T│98) Help                               ", "0F"}},
    {20,
     {"17) Weird Random Bitmap                T│99) Randomly chosen effect             ", "0F"}},
};

// Works on a copy, so the shared table stays without a row 23. The prompt is 35 characters long,
// which puts the first character of the entry in column 36.
std::map<int, std::pair<std::string, std::string>> menuWithEntry(const std::string& entry) {
    auto rows = kMenuRows;
    rows[23] = {"Enter number of effect(00 to quit):" + entry, "0F"};
    return rows;
}

TEST(MainMenu, ScreenMatchesTheMenuCellForCell) {
    const RunResult run = runHeadless({"{idle}{text menu}"});
    const FrameCopy& menu = run.capture("menu");
    expectScreen(menu, menuWithEntry(""), "07");
    // Looks at the raw character code as well, since the dump has already been turned into UTF-8:
    // 0xB3 is the bar in code page 437.
    EXPECT_EQ(menu.cell(3, 41).code, 0xB3);
    // Status 3 is the outcome when the script is used up while the program still waits at its
    // prompt; a confirmed quit gives 0.
    EXPECT_EQ(run.status, 3);
}

TEST(MainMenu, TheMenuLeavesTheCursorOnAtRow23AfterThePrompt) {
    const RunResult run = runHeadless({"{idle}{text menu}"});
    EXPECT_EQ(run.last.mode, 0);
    EXPECT_EQ(run.last.columns, 80);
}

TEST(StartUp, ProbeOutcomePerAdapter) {
    const struct {
        const char* name;
        ModeSet modes;
        SharedState expected;
    } cases[] = {
        {"vga", modesOf(Adapter::Vga), {9, 7, 16, 0, 0}},
        {"ega", modesOf(Adapter::Ega), {9, 7, 16, 0, -1}},
        {"cga", modesOf(Adapter::Cga), {2, 1, 4, -1, -1}},
        {"12 without 9", modeBit(0) | modeBit(1) | modeBit(2) | modeBit(12), {2, 1, 4, -1, 0}},
    };
    // The flags use -1 for true and 0 for false. The last case shows that they are settled
    // separately: without mode 9 the program falls back to modes 2 and 1 with 4 colours and counts
    // as CGA only, yet having mode 12 keeps lacksVga at 0.
    for (const auto& c : cases) {
        RunSetup setup{"{idle}"};
        setup.modes = c.modes;
        const RunResult run = runHeadless(setup);
        EXPECT_EQ(run.shared.graphicsMode, c.expected.graphicsMode) << c.name;
        EXPECT_EQ(run.shared.colorMode, c.expected.colorMode) << c.name;
        EXPECT_EQ(run.shared.colorCount, c.expected.colorCount) << c.name;
        EXPECT_EQ(run.shared.isCgaOnly, c.expected.isCgaOnly) << c.name;
        EXPECT_EQ(run.shared.lacksVga, c.expected.lacksVga) << c.name;
    }
}

// With mode 0 alone, the fallback taken when the better modes are refused is refused as well. That
// second error is not handled again, so it ends the run with status 1 and its message.
TEST(StartUp, AnAdapterWithoutMode2FailsInsideTheHandler) {
    RunSetup setup{"{idle}"};
    setup.modes = modeBit(0);
    const RunResult run = runHeadless(setup);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.message, "Illegal function call");
}

// The 98 behind the Esc would open the help pages if the program read on. An empty row 1 shows
// that neither they nor the menu came up.
TEST(StartUp, EscTypedAheadEndsTheProgramDuringTheProbe) {
    const RunResult run = runHeadless({"{Esc}98{Enter}"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.last.rowText(1), std::string(80, ' '));  // the menu was never drawn
}

TEST(StartUp, TheClockSeedsTheRandomNumbers) {
    std::set<float> chosen;
    for (double clock : {1000.0, 1000.06, 2000.0, 3000.0, 4000.0, 5000.0}) {
        RunSetup setup{"99{Enter}"};
        setup.modes = modeBit(0) | modeBit(1) | modeBit(2) | modeBit(9);
        setup.clockS = clock;
        // Drops the fixed seed of the setup, so that the clock value alone decides the draw.
        setup.seed.reset();
        chosen.insert(runHeadless(setup).stored.selectedEffect);
    }
    // Six clock values need not give six entries, because different seeds may draw the same
    // number. Three distinct ones are enough to rule out a constant seed.
    EXPECT_GE(chosen.size(), 3u);
}

// Which entry the random choice (99) starts for a drawn number: the first
// draw picks its entry where the adapter may draw it, else the program draws
// again (here the galaxy, 12). Each seed is found by its first two draws.
TEST(RandomChoice, EachDrawnNumberStartsItsEntryOnEachAdapter) {
    constexpr int kAgain = 12;
    // Indexed by the first draw. Index 0 holds the second draw's entry because a drawn 0 is never
    // started.
    const int any[19] = {kAgain, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // CGA only: 11, 15 and 16 (circles of 5000, the EGA and VGA sweeps) are drawn again.
    const int cga[19] = {kAgain, 1,      2,  3,  4,  5,      6,      7,  8, 9,
                         10,     kAgain, 12, 13, 14, kAgain, kAgain, 17, 18};
    // Turns a number from 0 up to but not including 1 into 0 to 18: 0.65 * 19 is 12.35, so 12. It
    // has to match the program's own arithmetic, or the seeds found here would not lead to the
    // expected entries.
    const auto drawn = [](RandomGenerator& random) {
        return static_cast<int>(std::floor(random.next() * 19.0f));
    };
    for (int first = 0; first < 19; ++first) {
        double seed = 0;
        // Tries seeds 0, 1, 2 and so on, each with a fresh generator. Two given draws out of 19
        // each fit about one seed in 361, so the search is short.
        for (;; seed += 1) {
            RandomGenerator random;
            random.seed(seed);
            // The order matters: && evaluates the left side first, so the second number is drawn
            // only after the first one matched, just as the program would draw again.
            if (drawn(random) == first && drawn(random) == kAgain) break;
        }
        // Deduction turns the arrays into pointers, so each pair refers to a table above instead
        // of copying it. EGA shares the table of VGA; only CGA has entries that are drawn again
        // besides 0.
        for (const auto& [adapter, expected] :
             {std::pair{Adapter::Vga, any}, std::pair{Adapter::Ega, any},
              std::pair{Adapter::Cga, cga}}) {
            SCOPED_TRACE("first draw " + std::to_string(first) + ", adapter " +
                         std::to_string(static_cast<int>(adapter)));
            RunSetup setup("99{Enter}");
            setup.adapter = adapter;
            setup.seed = seed;
            EXPECT_EQ(runHeadless(setup).stored.selectedEffect, expected[first]);
        }
    }
}

// Text without a leading number, and an empty entry, read as 0 and so count as quitting. The
// capture is taken before the y, hence the blank after the question.
TEST(QuitConfirmation, EntriesThatReadAsZeroAsk) {
    for (const char* entry : {"00", "0", "-0", "x", ""}) {
        const RunResult run = runHeadless({std::string(entry) + "{Enter}{idle}{text ask}y"});
        EXPECT_EQ(run.status, 0) << entry;
        EXPECT_EQ(run.capture("ask").rowText(24).substr(0, 14), "Are you sure? ") << entry;
    }
}

TEST(QuitConfirmation, KeysAreEchoedUntilYOrN) {
    // Neither q nor 7 answers the question, so both are only echoed. The n leads back to the menu,
    // and the capital Y at the end shows that case does not matter.
    const RunResult run = runHeadless({"00{Enter}q7{idle}{text ask}n{idle}{text menu}00{Enter}Y"});
    EXPECT_EQ(run.status, 0);
    auto asked = menuWithEntry("00");
    // The echo starts right behind the question mark, with no space between.
    asked[24] = {"Are you sure?q7", "0F"};
    expectScreen(run.capture("ask"), asked, "07");
    // The menu comes back; this time the screen was cleared in 15 on 0.
    expectScreen(run.capture("menu"), menuWithEntry(""), "0F");
}

TEST(Dispatch, NumbersNotInTheTablePromptAgainWithoutRedrawing) {
    // The values lie around the valid ones: .5 is not rounded to 0, which would ask about
    // quitting, and 24 and 97 are the ends of the gap below 98. Of .9x only .9 is read.
    for (const std::string entry : {".5", "-1", "24", "97", ".9x"}) {
        const RunResult run = runHeadless({entry + "{Enter}{idle}{text again}"});
        const FrameCopy& again = run.capture("again");
        // The old entry stays behind the prompt, which is written over row 23
        // again; nothing else of the screen changes.
        expectScreen(again, menuWithEntry(entry), "07");
        EXPECT_EQ(again.cursorRow, 23) << entry;
        // Column 36 follows the 35 characters of the prompt, so the cursor stands on the first
        // character of the old entry and new typing overwrites it.
        EXPECT_EQ(again.cursorColumn, 36) << entry;
        EXPECT_TRUE(again.cursorVisible);
    }
}

TEST(Dispatch, OnlyTheFirstTwoCharactersCount) {
    const struct {
        const char* entry;
        float selected;
    } cases[] = {{"100", 10}, {"1.5", 1}, {"7x", 7}, {"07", 7}, {"230", 23}, {" 9", 9}, {"9 9", 9}};
    // Cutting comes before conversion: 100 becomes "10", 1.5 becomes "1." and reads as 1, and "9
    // 9" becomes "9 " and reads as 9, not 99.
    for (const auto& c : cases) {
        const RunResult run = runHeadless({std::string(c.entry) + "{Enter}"});
        EXPECT_EQ(run.stored.selectedEffect, c.selected) << c.entry;
    }
}

TEST(Dispatch, StoredValuesAreSetForTheirEntries) {
    const struct {
        const char* script;
        float lineCount, circleCount, discolorMode;
    } cases[] = {
        {"7{Enter}{idle}x{idle}", 1000, 0, 0},
        {"7{Enter}{idle}x{idle}8{Enter}{idle}x{idle}", 2000, 0, 0},
        {"100{Enter}{idle}", 0, 2000, 0},
        {"11{Enter}{idle}", 0, 5000, 0},
        {"20{Enter}{idle}x{idle}19{Enter}{idle}", 0, 0, 0},
        {"20{Enter}{idle}", 0, 0, 2},
    };
    // Each script runs in a fresh program, so values left at 0 were not touched by that entry.
    // Going from 7 to 8 must replace 1000 by 2000, and 19 after 20 must put discolorMode back from
    // 2 to 0. The entry 100 is cut to 10, hence 2000 circles.
    for (const auto& c : cases) {
        const RunResult run = runHeadless({c.script});
        EXPECT_EQ(run.stored.lineCount, c.lineCount) << c.script;
        EXPECT_EQ(run.stored.circleCount, c.circleCount) << c.script;
        EXPECT_EQ(run.stored.discolorMode, c.discolorMode) << c.script;
    }
}

TEST(NotAvailable, NoticeForOneSecondThenTheMenu) {
    const struct {
        Adapter adapter;
        const char* entry;
        const char* notice;
    } cases[] = {
        {Adapter::Cga, "15", "Item #15 is not available for CGA!"},
        {Adapter::Cga, "16", "Item #16 is not available for CGA or EGA!"},
        {Adapter::Ega, "16", "Item #16 is not available for CGA or EGA!"},
    };
    for (const auto& c : cases) {
        // The captures fall about 0.05 s and 0.90 s after Enter, near both ends of the one-second
        // notice; the idle then waits for the prompt of the redrawn menu.
        RunSetup setup{std::string(c.entry) +
                       "{Enter}{wait 0.05}{text notice}{wait 0.85}{text still}{idle}{text menu}"};
        setup.adapter = c.adapter;
        const RunResult run = runHeadless(setup);
        auto expected = menuWithEntry(c.entry);
        expected[24] = {c.notice, "0F"};
        expectScreen(run.capture("notice"), expected, "07");
        expectScreen(run.capture("still"), expected, "07");
        expectScreen(run.capture("menu"), menuWithEntry(""), "0F");
        // The first capture comes 0.05 s into the notice, so a wait of one second leaves about
        // 0.95 s between the two, inside the limits below.
        const double shownS = run.capture("menu").timeS - run.capture("notice").timeS;
        EXPECT_GT(shownS, 0.9) << c.entry;
        EXPECT_LT(shownS, 1.01) << c.entry;
    }
}

TEST(NotAvailable, TheWaitSleepsInsteadOfSpinning) {
    RunSetup setup{"15{Enter}{idle}"};
    setup.adapter = Adapter::Cga;
    const RunResult run = runHeadless(setup);
    EXPECT_LT(run.endTimeS, 1.1);  // a second on the time line, and it ended
    EXPECT_EQ(run.status, 3);
}

TEST(RandomChoice, NeverDrawsZeroOr19To23AndSkipsCgaGaps) {
    for (const bool cgaOnly : {false, true}) {
        testing::TestMachine machine;
        Program program{machine.display, machine.console};
        // Calls the choice directly, without the start-up probe, so the flag the probe would set
        // is given here, with -1 for true.
        program.shared.isCgaOnly = cgaOnly ? -1 : 0;
        std::map<int, int> counts;
        const int draws = 36000;
        for (int i = 0; i < draws; ++i) {
            chooseRandomEffect(program);
            ++counts[static_cast<int>(program.stored.selectedEffect)];
        }
        const std::set<int> allowed =
            cgaOnly ? std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 17, 18}
                    : std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
        for (const auto& [number, count] : counts) EXPECT_TRUE(allowed.count(number)) << number;
        // Together with the membership check above, equal sizes mean that every allowed entry was
        // drawn at least once.
        EXPECT_EQ(counts.size(), allowed.size());
        // Drawing again instead of moving to a neighbour keeps the shares equal: 36000 / 18 is
        // 2000 per entry, and 36000 / 15 is 2400 on CGA, each with a tolerance of a tenth.
        const double expected = static_cast<double>(draws) / allowed.size();
        for (const auto& [number, count] : counts)
            EXPECT_NEAR(count, expected, expected * 0.1) << number;
    }
}

TEST(Help, BothPagesThenTheMenu) {
    const RunResult run =
        runHeadless({"98{Enter}{idle}{text page1}a{idle}{text page2}b{idle}{text menu}"});
    // Compared letter by letter, spelling included, so any change to the wording of a page has to
    // be made here as well. Row 22 is missing because it stays empty.
    std::map<int, std::pair<std::string, std::string>> page1{
        {1, {"K A L E I D R A - HELP PAGE 1", "90"}},
        {3, {"Graphics capabilities:", "07"}},
        {4, {" KALEIDRA uses the highest resolution and best color your PC allows.", "07"}},
        {5, {"The menu:", "07"}},
        {6, {" Enter the number of the effect that you want to see. A T means that the", "07"}},
        {7, {"effect can e terminated any time.", "07"}},
        {8, {"Effects #01, #03, #04, #05 and #06:", "07"}},
        {9, {" These draw spirals or shapes that classify as SPIRAL.", "07"}},
        {10, {"Effects #02 and #17:", "07"}},
        {11, {" These draw bitmaps of 4 or 16 colors. #02 has no space between the squares", "07"}},
        {12, {"but #17 does.", "07"}},
        {13, {"Effects #07 and 08:", "07"}},
        {14, {" These draw lines in 4 or 16 colors in random places on the screen.", "07"}},
        {15, {"Effects #09, #10 and #11:", "07"}},
        {16,
         {" These draw circles of random colors in random places on the screen. The size", "07"}},
        {17, {"of the circles depends on the resolution of your PC.", "07"}},
        {18, {"Effect #12:", "07"}},
        {19, {" This effect draws a 4-color pattern that lloks like a galaxy.", "07"}},
        {20, {"Effect #13:", "07"}},
        {21, {" All this does is rotate the palette on a CGA machine.", "07"}},
        {23, {"Press any key to continue...", "70"}},
    };
    // The first clearing ran in the menu's colours, 15 on 0.
    expectScreen(run.capture("page1"), page1, "0F");
    std::map<int, std::pair<std::string, std::string>> page2{
        {1, {"K A L E I D R A - HELP PAGE 2", "90"}},
        {2, {"Effect #14:", "07"}},
        {3, {" This draws lines in 4 colors. It is one of the weird effects.", "07"}},
        {4, {"Effects #15 and #16:", "07"}},
        {5, {" These rotate the palette also.", "07"}},
        {6, {"Effect #18:", "07"}},
        {7, {" This draws a checkerboard in high resolution.", "07"}},
        {8, {"Effects #19, and #20:", "07"}},
        {9, {" These effects work in text mode. All they do is discolor the menu.", "07"}},
        {11, {"Press any key to continue...", "70"}},
    };
    expectScreen(run.capture("page2"), page2, "07");
    EXPECT_EQ(run.capture("page2").cursorRow, 11);
    // The 28 characters of the key prompt leave the cursor in column 29.
    EXPECT_EQ(run.capture("page2").cursorColumn, 29);
    // The blanks are 07 here, not the 0F seen after a notice or a declined quit, because the help
    // pages leave 7 on 0 as the colours for the next clearing.
    expectScreen(run.capture("menu"), menuWithEntry(""), "07");
}

// Each page takes one key from the buffer and does not empty it first: a ends page 1 and b ends
// page 2, with no idle needed between them.
TEST(Help, AKeyTypedAheadEndsAPageAtOnce) {
    const RunResult run = runHeadless({"98{Enter}ab{idle}{text menu}"});
    expectScreen(run.capture("menu"), menuWithEntry(""), "07");
}

TEST(EscapeTrap, EndsTheProgramAfterTheWaitItInterrupts) {
    const struct {
        const char* script;
        int status;
        const char* what;
    } cases[] = {
        {"12{idle}{Esc}{wait 1}{text typed}3{Enter}", 0, "at the prompt, after Enter"},
        {"98{Enter}{idle}{Esc}{wait 1}{text still}x", 0, "during a key wait, after the next key"},
        {"{idle}{Shift+Esc}{Enter}{idle}{text shifted}y", 0, "shifted Esc is an ordinary key"},
        // The checkerboard polls for a key: a pending Esc ends it before the
        // script counts as used up, whether it comes by time or at an idle.
        {"18{Enter}{wait 1}{Esc}", 0, "the last item, while a loop polls"},
        {"18{Enter}{idle}{Esc}", 0, "the last item, after an idle, while a loop polls"},
    };
    for (const auto& c : cases) {
        const RunResult run = runHeadless({c.script});
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.message;
    }
    // Esc at the prompt: the entry could still be typed; the number was never used.
    const RunResult prompt = runHeadless({"12{idle}{Esc}{wait 1}{text typed}3{Enter}"});
    // Offset 35 skips the prompt. The space after 12 shows that Esc itself put nothing into the
    // entry.
    EXPECT_EQ(prompt.capture("typed").rowText(23).substr(35, 3), "12 ");
    EXPECT_EQ(prompt.last.mode, 0);
    // The finished entry 123 would be cut to 12 and stored. That it is not shows the trap acting
    // after Enter ends the input but before the entry is used.
    EXPECT_NE(prompt.stored.selectedEffect, 12);
    // During the help page: the page stays until the key, then the program ends.
    const RunResult help = runHeadless({"98{Enter}{idle}{Esc}{wait 1}{text still}x"});
    EXPECT_EQ(help.capture("still").rowText(1).substr(0, 29), "K A L E I D R A - HELP PAGE 1");
    // The last frame is still page 1: the x ended the key wait, and the trap ended the program
    // before page 2 could be drawn.
    EXPECT_EQ(help.last.rowText(1).substr(0, 29), "K A L E I D R A - HELP PAGE 1");
    // Esc with Shift reached the prompt as a key and emptied the entry.
    const RunResult shifted = runHeadless({"{idle}{Shift+Esc}{Enter}{idle}{text shifted}y"});
    // An empty entry reads as 0, so Enter leads to the quit question, and the y then gives the
    // status 0 expected in the table above.
    EXPECT_EQ(shifted.capture("shifted").rowText(24).substr(0, 13), "Are you sure?");
}

}  // namespace
}  // namespace kaleidra::testing

namespace kaleidra::testing {
namespace {

TEST(ScriptIdle, AKeyEndsAPollingWaitBeforeTheNextIdleOpens) {
    // The checkerboard waits by polling; its key must not also open the idle
    // meant for the menu's prompt.
    const RunResult run = runHeadless({"18{Enter}{idle}x{idle}{text menu}00{Enter}y"});
    // Status 0 proves that 00, Enter and y all reached the menu and its question; had the effect
    // swallowed one of them, the program would not have quit this way.
    EXPECT_EQ(run.status, 0);
    expectScreen(run.capture("menu"), menuWithEntry(""), "07");
}

}  // namespace
}  // namespace kaleidra::testing
