// The random scatter effects: bitmaps (02, 17), lines (07, 08) and circles
// (09 to 11). Each is run on its own machine and checked against a twin of
// the console's random stream, so the order in which values are taken shows.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "effects/scatter/scatter_effects.h"
#include "machine/adapter/palette.h"
#include "machine/console/random.h"
#include "support/draw_recorder.h"
#include "support/effect_run.h"
#include "support/harness.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// The same values the console hands out, from a generator that nobody else reads.
struct TwinStream {
    // Starts from its default state, so it matches the console's only while each test's effect
    // takes its values from the start of the stream. Build a fresh twin for each run.
    RandomGenerator generator;
    // Each call uses up one value, so calls must come in the order in which the effect takes them.
    // A value of 0.75 scaled to 16 colours gives 12, the fraction being dropped.
    float scaled(float range) { return std::floor(generator.next() * range); }
};

// The observer is kept as a plain pointer, so a recorder passed here has to outlive the run. With
// speed left at 0 the drawing is not paced, so tests that press a key in the middle of a drawing
// pass 1.
RunSetup runOf(const std::string& script, double speed = 0, DrawObserver* observer = nullptr) {
    RunSetup setup;
    setup.script = script;
    setup.speed = speed;
    setup.observer = observer;
    return setup;
}

// Compares the colours actually shown, as RGB, rather than a palette number, so it holds however
// the set came to be selected.
bool isPaletteSet1(const Display& display) {
    const Frame frame = display.frame();
    const auto set = cgaPaletteSet(1);
    for (int i = 0; i < 3; ++i) {
        const Rgb want = toRgb(standardDacColour(set[i]));
        // Entry 0 is the background and not part of the set, hence the shift by one: set[0]
        // belongs to palette entry 1 and set[2] to entry 3.
        const Rgb got = frame.palette[1 + i];
        if (got.r != want.r || got.g != want.g || got.b != want.b) return false;
    }
    return true;
}

// --- Random bitmaps -------------------------------------------------------

struct BitmapCase {
    const char* name;
    EffectRoutine routine;
    Adapter adapter;
    // Distance between the corners of neighbouring squares. The squares stay 5 pixels wide at
    // either step, so 5 packs them and 10 leaves gaps.
    float step;
    // Counts the squares that start on the far edges too: step 5 gives 65 columns of 41 squares,
    // 2665, and step 10 gives 33 columns of 21, 693.
    int squaresDrawn;
    int modeAfter;
};

// Rows print by name in test listings and failures.
void PrintTo(const BitmapCase& row, std::ostream* out) { *out << row.name; }

class RandomBitmapTest : public ::testing::TestWithParam<BitmapCase> {};

// Rebuilds the grid in the effect's own order and takes one twin value for each square, so a
// skipped square or a changed order shows up as a wrong colour at the first index concerned.
TEST_P(RandomBitmapTest, CoversTheGridColumnByColumnThenWaitsAndLeavesTheMode) {
    const BitmapCase& c = GetParam();
    EffectRun run(c.adapter, "{idle}k");
    c.routine(run.program);

    const std::vector<DrawCall> boxes = run.recorder.only(DrawCall::Box);
    ASSERT_EQ(static_cast<int>(boxes.size()), c.squaresDrawn);
    TwinStream twin;
    // -1 marks a pixel that no square has reached. 0 cannot serve for that, because black is one
    // of the random colours.
    std::vector<int> colourOf(320 * 200, -1);
    std::size_t i = 0;
    // Both limits are inclusive. Squares at x 320 or y 200 lie off the screen but still take a
    // random value, so leaving them out would shift the colours of what follows. Steps of 5 and 10
    // are exact in a float, so comparing for equality holds.
    for (float x = 0; x <= 320; x += c.step) {
        for (float y = 0; y <= 200; y += c.step, ++i) {
            const DrawCall& box = boxes[i];
            ASSERT_EQ(box.a.x, x) << i;
            ASSERT_EQ(box.a.y, y) << i;
            // The corners are inclusive, so an offset of 4 makes a square 5 pixels wide.
            EXPECT_EQ(box.b.x, x + 4);
            EXPECT_EQ(box.b.y, y + 4);
            ASSERT_EQ(box.colour, twin.scaled(run.program.shared.colorCount)) << i;
            for (int py = static_cast<int>(y); py < y + 5 && py < 200; ++py) {
                for (int px = static_cast<int>(x); px < x + 5 && px < 320; ++px) {
                    colourOf[py * 320 + px] = static_cast<int>(box.colour);
                }
            }
        }
    }
    // The mode switch at the end clears the picture, so check the squares'
    // pixels through the recorded colours: no gaps on a 5 pitch, black gaps on 10.
    const int visible = c.step == 5 ? 64 * 40 : 32 * 20;
    int covered = 0;
    for (int v : colourOf) covered += v >= 0;
    // At step 5 this is 2560 squares of 25 pixels, the full 64000 of the screen; at step 10 it is
    // 640 squares and 16000 pixels, a quarter of it.
    EXPECT_EQ(covered, visible * 25);
    EXPECT_EQ(run.machine.display.mode(), c.modeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Scatter, RandomBitmapTest,
    ::testing::Values(BitmapCase{"Vga02", &randomBitmapEffect, Adapter::Vga, 5, 2665, 9},
                      BitmapCase{"Vga17", &weirdRandomBitmapEffect, Adapter::Vga, 10, 693, 9},
                      BitmapCase{"Cga02", &randomBitmapEffect, Adapter::Cga, 5, 2665, 2},
                      BitmapCase{"Cga17", &weirdRandomBitmapEffect, Adapter::Cga, 10, 693, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through the menu so that the finished picture can be captured during the final wait, before
// k ends it. The second capture is taken once the effect has returned, and 00 with y then leaves
// the program.
TEST(RandomBitmapScreen, FinishedPicturesFillTheScreenOrLeaveBlackGaps) {
    for (const char* effect : {"02", "17"}) {
        SCOPED_TRACE(effect);
        const RunResult result = runHeadless(
            runOf(std::string(effect) + "{Enter}{idle}{shot pic}k{idle}{shot after}00{Enter}y"));
        EXPECT_EQ(result.status, 0);
        const FrameCopy& pic = result.capture("pic");
        ASSERT_EQ(pic.mode, 7);
        const bool packed = std::string(effect) == "02";
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int square = packed ? 5 : 10;
                // Integer division finds the corner of the square: at step 10, x 13 belongs to the
                // square at 10, while x 17 has remainder 7 and falls in the gap.
                const int sx = x / square * square, sy = y / square * square;
                // Every pixel is the colour of the top-left pixel of its square.
                if (x % square < 5 && y % square < 5) {
                    ASSERT_EQ(pic.at(x, y), pic.at(sx, sy)) << x << "," << y;
                } else {
                    ASSERT_EQ(pic.at(x, y), 0) << x << "," << y;
                }
            }
        }
        // A random picture of 16 colours uses them all.
        for (int colour = 0; colour < 16; ++colour) EXPECT_GT(pic.count(colour), 0) << colour;
        EXPECT_TRUE(result.capture("after").isText);
    }
}

TEST(RandomBitmapKeys, KeyTypedAheadStopsAfterTheFirstSquareAndAFurtherKeyIsAwaited) {
    for (EffectRoutine routine : {&randomBitmapEffect, &weirdRandomBitmapEffect}) {
        EffectRun run(Adapter::Vga, "ab");
        routine(run.program);
        const std::vector<DrawCall> boxes = run.recorder.only(DrawCall::Box);
        // The first square is drawn before the waiting key is noticed, so exactly one is expected,
        // not none.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].a.x, 0);
        EXPECT_EQ(boxes[0].a.y, 0);
        // "a" stopped the drawing, "b" ended the wait: nothing is left over.
        EXPECT_EQ(run.machine.console.pollKey(), "");
        EXPECT_EQ(run.machine.display.mode(), 9);
    }
}

TEST(RandomBitmapKeys, KeyDuringDrawingLeavesThePartialPictureUntilASecondKey) {
    DrawRecorder recorder;
    const RunResult result = runHeadless(
        runOf("02{Enter}{wait 0.3}a{idle}{shot stopped}b{idle}00{Enter}y", 1, &recorder));
    EXPECT_EQ(result.status, 0);
    const std::vector<DrawCall> boxes = recorder.only(DrawCall::Box);
    // A column holds 41 squares, so more than 41 means that the drawing got past the first column,
    // and fewer than 2665 that the key cut it short.
    ASSERT_GT(boxes.size(), 41u);
    ASSERT_LT(boxes.size(), 2665u);
    // Complete columns on the left, the column in progress filled down to the
    // last square drawn, black after it.
    const FrameCopy& stopped = result.capture("stopped");
    ASSERT_EQ(stopped.mode, 7);
    // The last square alone tells where the drawing stopped. If it were at 15, 40, all pixels left
    // of x 15 would be drawn, and in columns 15 to 19 those above y 45.
    const DrawCall& lastBox = boxes.back();
    long drawnPixels = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool drawn = x < lastBox.a.x || (x < lastBox.a.x + 5 && y < lastBox.a.y + 5);
            if (!drawn) {
                // Only the undrawn part can be checked pixel by pixel, since a drawn square may
                // itself be black.
                ASSERT_EQ(stopped.at(x, y), 0) << x << "," << y;
            }
            drawnPixels += drawn;
        }
    }
    // About 15 in 16 squares are not black.
    EXPECT_GT(320L * 200 - stopped.count(0), drawnPixels / 2);
}

TEST(RandomBitmapPalette, OnCgaBothBitmapsDrawInCyanMagentaAndWhite) {
    // Mode 1's default set is set 1 as well, so 02 (which leaves it) and 17
    // (which selects it) show the same colours.
    for (EffectRoutine routine : {&randomBitmapEffect, &weirdRandomBitmapEffect}) {
        EffectRun run(Adapter::Cga, "{idle}k");
        // Looks at the palette while the first box is being drawn, because the effect leaves the
        // graphics mode before it returns and the palette could no longer be read afterwards.
        struct AtFirstBox : DrawObserver {
            Display* display = nullptr;
            bool checked = false, set1 = false;
            void onLine(Point, Point, double, LineShape) override {
                if (!checked) set1 = isPaletteSet1(*display);
                checked = true;
            }
        } observer;
        observer.display = &run.machine.display;
        // Has to be set before the routine runs, or the first box would go by unseen.
        run.machine.display.setObserver(&observer);
        routine(run.program);
        // Tells a run that drew no box at all apart from one that drew in the wrong palette.
        ASSERT_TRUE(observer.checked);
        EXPECT_TRUE(observer.set1);
    }
}

// --- Random lines ---------------------------------------------------------

struct LinesCase {
    const char* name;
    Adapter adapter;
    float lineCount;
};

// Rows print by name in test listings and failures.
void PrintTo(const LinesCase& row, std::ostream* out) { *out << row.name; }

class RandomLinesTest : public ::testing::TestWithParam<LinesCase> {};

// The queued k is there for the final wait. The checks at the end read the display directly, as
// this effect leaves its picture and mode in place when it returns.
TEST_P(RandomLinesTest, DrawsTheCountOfRandomSegmentsThenDoneAndWaits) {
    const LinesCase& c = GetParam();
    EffectRun run(c.adapter, "{idle}k");
    // The effect takes its number of lines from the stored settings, so this has to be set before
    // it is called.
    run.program.stored.lineCount = c.lineCount;
    randomLinesEffect(run.program);

    const std::vector<DrawCall> lines = run.recorder.only(DrawCall::Line);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lineCount));
    // Nothing but lines may be recorded, so a stray point or box fails here.
    EXPECT_EQ(run.recorder.calls.size(), lines.size());
    TwinStream twin;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Five values go into each line: both ends, x before y, then the colour. Declarators are
        // evaluated from left to right, which keeps the twin in step; as arguments of one call
        // their order would be unspecified.
        const float x1 = twin.scaled(320), y1 = twin.scaled(200);
        const float x2 = twin.scaled(320), y2 = twin.scaled(200);
        const float colour = twin.scaled(run.program.shared.colorCount);
        ASSERT_EQ(lines[i].a.x, x1) << i;
        ASSERT_EQ(lines[i].a.y, y1) << i;
        ASSERT_EQ(lines[i].b.x, x2) << i;
        ASSERT_EQ(lines[i].b.y, y2) << i;
        ASSERT_EQ(lines[i].colour, colour) << i;
    }
    const Display& display = run.machine.display;
    EXPECT_EQ(display.mode(), run.program.shared.colorMode);
    // Reads five cells so that the blank after the word is checked as well. Rows count from 0, so
    // 24 is the bottom one.
    std::string bottom;
    for (int column = 0; column < 5; ++column)
        bottom += static_cast<char>(display.cellAt(24, column).code);
    EXPECT_EQ(bottom, "DONE ");
    // No scroll: the first row holds no text.
    for (int column = 0; column < 40; ++column) EXPECT_EQ(display.cellAt(0, column).code, ' ');
    const int colours = static_cast<int>(run.program.shared.colorCount);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_LT(display.pixel(x, y), colours);
    }
    EXPECT_EQ(run.machine.console.pollKey(), "");
}

INSTANTIATE_TEST_SUITE_P(Scatter, RandomLinesTest,
                         ::testing::Values(LinesCase{"Vga1000", Adapter::Vga, 1000},
                                           LinesCase{"Vga2000", Adapter::Vga, 2000},
                                           LinesCase{"Cga1000", Adapter::Cga, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shows the early way out: after a key the effect neither prints its closing word nor waits,
// unlike the run that reaches the full count.
TEST(RandomLinesKeys, KeyTypedAheadStopsAfterTheFirstLineWithoutDoneOrWait) {
    // With "a" the only key, a wait would use the script up and throw.
    EffectRun run(Adapter::Vga, "a");
    run.program.stored.lineCount = 1000;
    randomLinesEffect(run.program);
    EXPECT_EQ(run.recorder.only(DrawCall::Line).size(), 1u);
    EXPECT_EQ(run.machine.display.cellAt(24, 0).code, ' ');
}

// Paced at speed 1 so that the key arrives while lines are still being drawn. The bounds only ask
// for some lines but not all 2000, as the exact number depends on the pacing.
TEST(RandomLinesKeys, KeyDuringDrawingReturnsStraightToTheMenu) {
    DrawRecorder recorder;
    const RunResult result =
        runHeadless(runOf("08{Enter}{wait 0.2}a{idle}{shot menu}00{Enter}y", 1, &recorder));
    EXPECT_EQ(result.status, 0);
    const std::size_t drawn = recorder.only(DrawCall::Line).size();
    EXPECT_GT(drawn, 1u);
    EXPECT_LT(drawn, 2000u);
    EXPECT_TRUE(result.capture("menu").isText);
}

// --- Random circles -------------------------------------------------------

struct CirclesCase {
    const char* name;
    Adapter adapter;
    float circleCount;
    // Expected radius, which depends on the count: 2 up to 4000 circles and 1 from 4001, and the
    // two Cga rows sit on either side of that border.
    float radius;
};

// Rows print by name in test listings and failures.
void PrintTo(const CirclesCase& row, std::ostream* out) { *out << row.name; }

class RandomCirclesTest : public ::testing::TestWithParam<CirclesCase> {};

TEST_P(RandomCirclesTest, DrawsTheCountOfSmallCirclesAndReturnsAtOnce) {
    const CirclesCase& c = GetParam();
    EffectRun run(c.adapter);  // no keys: a wait would use the script up and throw
    run.program.stored.circleCount = c.circleCount;
    randomCirclesEffect(run.program);

    const std::vector<DrawCall> circles = run.recorder.only(DrawCall::Ellipse);
    ASSERT_EQ(circles.size(), static_cast<std::size_t>(c.circleCount));
    TwinStream twin;
    // Sixteen places are enough for the larger of the two adapters' colour counts.
    std::vector<int> used(16, 0);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        // Three values for each circle, in the order x, y, colour. The radius is not random and
        // takes nothing from the stream.
        const float x = twin.scaled(320), y = twin.scaled(200);
        const float colour = twin.scaled(run.program.shared.colorCount);
        ASSERT_EQ(circles[i].a.x, x) << i;
        ASSERT_EQ(circles[i].a.y, y) << i;
        ASSERT_EQ(circles[i].colour, colour) << i;
        ASSERT_EQ(circles[i].radius, c.radius) << i;
        ASSERT_FALSE(circles[i].aspect.has_value());
        ++used[static_cast<int>(colour)];
    }
    // Black circles are part of the mix.
    EXPECT_GT(used[0], 0);
    EXPECT_EQ(run.machine.display.mode(), run.program.shared.colorMode);
}

INSTANTIATE_TEST_SUITE_P(Scatter, RandomCirclesTest,
                         ::testing::Values(CirclesCase{"Vga1000", Adapter::Vga, 1000, 2},
                                           CirclesCase{"Vga2000", Adapter::Vga, 2000, 2},
                                           CirclesCase{"Vga5000", Adapter::Vga, 5000, 1},
                                           CirclesCase{"Cga4000", Adapter::Cga, 4000, 2},
                                           CirclesCase{"Cga4001", Adapter::Cga, 4001, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With 5000 circles set, a single one recorded shows that the key is looked at after each circle,
// not just at the end.
TEST(RandomCirclesKeys, KeyStopsAfterTheCircleInProgressAndIsConsumed) {
    EffectRun run(Adapter::Vga, "a");
    run.program.stored.circleCount = 5000;
    randomCirclesEffect(run.program);
    EXPECT_EQ(run.recorder.only(DrawCall::Ellipse).size(), 1u);
    EXPECT_EQ(run.machine.console.pollKey(), "");
}

TEST(RandomCirclesKeys, KeyDuringDrawingReturnsToTheMenu) {
    DrawRecorder recorder;
    const RunResult result =
        runHeadless(runOf("11{Enter}{wait 0.5}a{idle}{shot menu}00{Enter}y", 1, &recorder));
    EXPECT_EQ(result.status, 0);
    const std::size_t drawn = recorder.only(DrawCall::Ellipse).size();
    EXPECT_GT(drawn, 1u);
    EXPECT_LT(drawn, 5000u);
    EXPECT_TRUE(result.capture("menu").isText);
}

}  // namespace
}  // namespace kaleidra::testing
