/*
 * Runs the spiral effects from the menu by key scripts and checks what they draw, how it looks on
 * the screen and how they treat keys. Each script goes through runSpiral, which pairs the run's
 * result and captures with the recorded drawing calls. Vertices are checked against the formula of
 * the spiral, and pictures by comparing the bounds of the lit pixels with those computed from the
 * same vertices. The later tests answer the prompt of entry 6 and compare the outcome with known
 * counts or with the fixed spirals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/draw_recorder.h"
#include "support/harness.h"

namespace kaleidra::testing {
namespace {

// The scale cancels out: 320k * 639 / 576k is 355 for either window, since both modes are 640
// pixels wide.
constexpr int kOriginX = 355;  // the window origin's pixel column in modes 9 and 2

struct SpiralRun {
    RunResult result;
    std::vector<DrawCall> calls;
    // The lines among the calls, one for each angle. The first has no length, because the angle
    // starts at 0.
    std::vector<DrawCall> segments;
};

// Each call has its own recorder and run, so nothing carries over between scripts. At speed 0 the
// drawing is not paced.
SpiralRun runSpiral(const std::string& script, Adapter adapter = Adapter::Vga, double speed = 0) {
    DrawRecorder recorder;
    RunSetup setup;
    setup.script = script;
    setup.adapter = adapter;
    setup.speed = speed;
    setup.observer = &recorder;
    // Braced initialisers are evaluated from left to right, so the run is over before the recorder
    // is copied. With parentheses the order would not be guaranteed and the lists could come out
    // empty.
    SpiralRun run{runHeadless(setup), recorder.calls, recorder.only(DrawCall::Line)};
    return run;
}

// Draws the effect that `start` selects (the answer included) and captures the
// picture while the final wait is on.
std::string drawnScript(const std::string& start) { return start + "{idle}{shot drawn}"; }

// Stops early when the run has too few segments, so a short drawing fails as an unequal list
// instead of reading past the end.
std::vector<double> firstColours(const std::vector<DrawCall>& segments, std::size_t count) {
    std::vector<double> colours;
    for (std::size_t i = 0; i < count && i < segments.size(); ++i) {
        colours.push_back(segments[i].colour);
    }
    return colours;
}

// Lit pixels' bounds, and the bounds that the vertices give in the window of
// scale k, clipped to the screen.
struct Extent {
    // Pixel positions, all four inclusive.
    int left, right, top, bottom;
};

Extent litExtent(const FrameCopy& frame) {
    // Starts inside out so that the first lit pixel sets all four sides. A blank frame keeps these
    // values, with right and bottom at -1.
    Extent e{frame.width, -1, frame.height, -1};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.at(x, y) == 0) continue;
            // The whole list is worked out from the old bounds before it is assigned, so each side
            // still sees its previous value.
            e = {std::min(e.left, x), std::max(e.right, x), std::min(e.top, y),
                 std::max(e.bottom, y)};
        }
    }
    return e;
}

Extent vertexExtent(const std::vector<DrawCall>& segments, double k, int width, int height) {
    // Starting from 0 takes in the origin, where the spiral begins, so only the end of each
    // segment has to be looked at.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const DrawCall& s : segments) {
        minX = std::min<double>(minX, s.b.x), maxX = std::max<double>(maxX, s.b.x);
        minY = std::min<double>(minY, s.b.y), maxY = std::max<double>(maxY, s.b.y);
    }
    // The window runs from -320k to 256k across, 576k in all. With k 1 and 640 columns, x 64 gives
    // 384 * 639 / 576 = 426. Clamping puts a vertex outside the window on the edge, where the
    // clipped line leaves the screen.
    const auto column = [&](double x) {
        return std::clamp<int>(std::lround((x + 320 * k) * (width - 1) / (576 * k)), 0, width - 1);
    };
    // Turned over, since y grows upwards in the window and rows grow downwards: 192k is the top
    // row and -256k the bottom one.
    const auto row = [&](double y) {
        return std::clamp<int>(std::lround((192 * k - y) * (height - 1) / (448 * k)), 0,
                               height - 1);
    };
    // The largest y gives the top row and the smallest the bottom, because of that turn.
    return {column(minX), column(maxX), row(maxY), row(minY)};
}

struct FixedSpiral {
    const char* entry;
    // One more than the number of steps, as angle 0 has a segment too: entry 4 takes 74 steps of 2
    // pi / 3, which ends at 154.985 with 75 segments.
    std::size_t segments;
    float lastAngle;
    // Scale of the window. Halving it shows half the range, so the figure appears twice as large.
    double k;
    bool cyclesColours;
};
const FixedSpiral kFixedSpirals[] = {
    {"1", 7855, 1570.7106f, 0.5, false},
    {"3", 151, 157.07950f, 1, true},
    {"4", 75, 154.98528f, 0.5, true},
    {"5", 300, 156.55623f, 1, true},
};

TEST(SpiralEffects, DrawEveryVertexUpToTheLimit) {
    for (const FixedSpiral& spiral : kFixedSpirals) {
        SCOPED_TRACE(spiral.entry);
        const SpiralRun run = runSpiral(drawnScript(std::string(spiral.entry) + "{Enter}"));
        ASSERT_FALSE(run.result.failed) << run.result.message;
        ASSERT_EQ(run.segments.size(), spiral.segments);

        // The start point in the foreground, then the zero-length first segment.
        ASSERT_EQ(run.calls.front().kind, DrawCall::Plot);
        EXPECT_EQ(run.calls.front().a.x, 0);
        EXPECT_EQ(run.calls.front().a.y, 0);
        EXPECT_EQ(run.calls.front().colour, kDefaultColour);
        EXPECT_EQ(run.segments.front().a.x, 0);
        EXPECT_EQ(run.segments.front().b.x, 0);
        EXPECT_EQ(run.segments.front().b.y, 0);

        // The vertex for angle a lies 1.1a from the origin, so checking the last one also confirms
        // the angle at which the sweep ended.
        const double a = spiral.lastAngle;
        EXPECT_NEAR(run.segments.back().b.x, 1.1 * a * std::cos(a), 0.01);
        EXPECT_NEAR(run.segments.back().b.y, 1.1 * a * std::sin(a), 0.01);
    }
}

// Compares pixels with vertices on both adapters, so a wrong window or a wrong aspect shows even
// when the recorded coordinates are right.
TEST(SpiralEffects, FiguresSitAtTheOriginAndClipOnlyWhereTheyOverflow) {
    for (const Adapter adapter : {Adapter::Vga, Adapter::Cga}) {
        for (const FixedSpiral& spiral : kFixedSpirals) {
            SCOPED_TRACE(std::string(spiral.entry) + (adapter == Adapter::Vga ? " VGA" : " CGA"));
            const SpiralRun run =
                runSpiral(drawnScript(std::string(spiral.entry) + "{Enter}"), adapter);
            const FrameCopy& drawn = run.result.capture("drawn");
            EXPECT_EQ(drawn.mode, adapter == Adapter::Vga ? 9 : 2);
            // The origin's row follows from 192 * (height - 1) / 448: 149.57 rounds to 150 with
            // 350 rows, and 85.29 to 85 with 200.
            EXPECT_NE(drawn.at(kOriginX, adapter == Adapter::Vga ? 150 : 85), 0);

            const Extent lit = litExtent(drawn);
            const Extent expected = vertexExtent(run.segments, spiral.k, drawn.width, drawn.height);
            // One pixel of slack allows for rounding at the edges.
            EXPECT_NEAR(lit.left, expected.left, 1);
            EXPECT_NEAR(lit.right, expected.right, 1);
            EXPECT_NEAR(lit.top, expected.top, 1);
            EXPECT_NEAR(lit.bottom, expected.bottom, 1);
        }
    }
    // What the pictures must show: 03 and 05 whole, 04 clipped except on the left.
    const SpiralRun hexagons = runSpiral(drawnScript("3{Enter}"));
    const Extent whole = litExtent(hexagons.result.capture("drawn"));
    EXPECT_GT(whole.left, 0);
    EXPECT_LT(whole.right, 639);
    EXPECT_GT(whole.top, 0);
    EXPECT_LT(whole.bottom, 349);
    // With k 0.5 the window spans -160 to 128 across and -128 to 96 upwards. Triangle corners
    // reach about 166 to the right, 146 up and 148 down, but only 85 to the left, so that side
    // alone stays free.
    const SpiralRun triangles = runSpiral(drawnScript("4{Enter}"));
    const Extent clipped = litExtent(triangles.result.capture("drawn"));
    EXPECT_GT(clipped.left, 0);
    EXPECT_EQ(clipped.right, 639);
    EXPECT_EQ(clipped.top, 0);
    EXPECT_EQ(clipped.bottom, 349);
}

// The colour is 1 plus the nearest whole angle modulo 15, which skips black. For entry 4 the
// seventh angle, 12.566, rounds to 13 and gives 14; the eighth, 14.66, rounds to 15 and starts
// again at 1.
TEST(SpiralEffects, SegmentColoursFollowTheNearestWholeAngle) {
    struct Case {
        std::string start;
        std::vector<double> colours;
    };
    const Case cases[] = {
        {"4{Enter}", {1, 3, 5, 7, 9, 11, 14, 1, 3, 5, 7, 9, 11, 13, 15, 2}},
        {"3{Enter}", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 1, 2}},
        {"5{Enter}", {1, 2, 2, 3, 3, 4, 4, 5, 5}},
        // Angles halfway between whole numbers go to the even one.
        {"6{Enter}{idle}4PI{Enter}", {1, 1, 2, 3, 3, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const SpiralRun run = runSpiral(drawnScript(c.start));
        EXPECT_EQ(firstColours(run.segments, c.colours.size()), c.colours);
    }
    // The first spiral does not cycle, so its segments all keep the default colour.
    const SpiralRun smooth = runSpiral(drawnScript("1{Enter}"));
    EXPECT_TRUE(std::all_of(smooth.segments.begin(), smooth.segments.end(),
                            [](const DrawCall& s) { return s.colour == kDefaultColour; }));
}

TEST(SpiralEffects, TrianglesPointAlongXAndOpenCounterClockwise) {
    const SpiralRun run = runSpiral(drawnScript("4{Enter}"));
    ASSERT_GE(run.segments.size(), 4u);
    // The second vertex is at angle 2.0944, so 2.304 from the origin: times cos 120 degrees that
    // is -1.152, and times sin 120 degrees 1.995. After three steps the angle is a full turn and
    // the corner is back on the x axis at 6.912.
    const double expected[4][2] = {{0, 0}, {-1.152, 1.995}, {-2.304, -3.990}, {6.912, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(run.segments[i].b.x, expected[i][0], 5e-4);
        EXPECT_NEAR(run.segments[i].b.y, expected[i][1], 5e-4);
    }
}

TEST(SpiralEffects, CgaDrawsEveryColourInTheForeground) {
    for (const char* start : {"3{Enter}", "4{Enter}", "5{Enter}", "6{Enter}{idle}2.5{Enter}"}) {
        SCOPED_TRACE(start);
        const FrameCopy drawn = runSpiral(drawnScript(start), Adapter::Cga).result.capture("drawn");
        ASSERT_EQ(drawn.mode, 2);
        const long lit = drawn.count(1);
        EXPECT_GT(lit, 1000);
        // The two counts must add up to the whole frame, so no third pixel value can hide in it.
        EXPECT_EQ(lit + drawn.count(0), static_cast<long>(drawn.pixels.size()));
    }
}

// `{text menu}` is taken at the next wait with no key queued: the menu's
// entry if the effect has returned, else the effect's own wait.
TEST(SpiralEffects, OnlyTheFirstSpiralLooksAtKeysWhileDrawing) {
    struct Case {
        std::string script;
        std::size_t segments;
        // A text screen at the capture means that the effect has returned; otherwise its picture
        // is still up.
        bool backAtMenu;
    };
    const Case cases[] = {
        // Stopped after the first segment; that key is consumed, so the picture waits.
        {"1{Enter}x{idle}{text menu}", 1, false},
        {"1{Enter}xy{idle}{text menu}", 1, true},
        // The key waits through the drawing and ends the final wait at once.
        {"3{Enter}x{idle}{text menu}", 151, true},
        {"4{Enter}x{idle}{text menu}", 75, true},
        {"5{Enter}x{idle}{text menu}", 300, true},
        {"6{Enter}{idle}12{Enter}x{idle}{text menu}", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const SpiralRun run = runSpiral(c.script);
        EXPECT_EQ(run.segments.size(), c.segments);
        EXPECT_EQ(run.result.capture("menu").isText, c.backAtMenu);
    }
}

// Runs each script twice: once in full to measure how long the drawing takes, then with Esc
// shortly before that time. Both runs need the same speed, or the measured time would not fit the
// second.
TEST(SpiralEffects, EscWhileDrawingEndsTheProgramAtOnce) {
    struct Case {
        std::string start;  // `{shot start}` marks when the keys that start drawing come
        std::size_t segments;
    };
    const Case cases[] = {
        {"{shot start}1{Enter}", 7855},
        {"{shot start}3{Enter}", 151},
        {"{shot start}4{Enter}", 75},
        {"{shot start}5{Enter}", 300},
        {"6{Enter}{idle}{shot start}3{Enter}", 75},
    };
    constexpr double kSpeed = 1;  // paced, so the drawing takes time on the time line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const SpiralRun whole = runSpiral(drawnScript(c.start), Adapter::Vga, kSpeed);
        ASSERT_EQ(whole.segments.size(), c.segments);
        // The second capture comes at the final wait, so the difference is the drawing time
        // without the menu and the prompt before it.
        const double drawingEndsS =
            whole.result.capture("drawn").timeS - whole.result.capture("start").timeS;

        // Esc a few segments before the end.
        const std::string script =
            c.start + "{wait " + std::to_string(drawingEndsS - 0.01) + "}{Esc}";
        const SpiralRun stopped = runSpiral(script, Adapter::Vga, kSpeed);
        EXPECT_EQ(stopped.result.status, 0);
        EXPECT_GT(stopped.segments.size(), 1u);
        EXPECT_LT(stopped.segments.size(), c.segments);
        // The last frame is still a picture, so the program ended from within the drawing and did
        // not pass through the menu.
        EXPECT_FALSE(stopped.result.last.isText);
    }
}

// Esc alone leaves the picture standing, as the capture before y shows; the program goes only when
// y arrives.
TEST(SpiralEffects, EscDuringTheFinalWaitEndsTheProgramAtTheNextKey) {
    const SpiralRun run = runSpiral("4{Enter}{idle}{Esc}{shot still}y");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.capture("still").mode, 9);
    EXPECT_FALSE(run.result.last.isText);
}

constexpr const char* kSidesPrompt = "Number of sides for spiral(Enter decimal for weird shape)? ";

// The first Enter picks the entry and the idle lets the prompt appear, so the answer is typed to
// the prompt and not to the menu.
std::string answerScript(const std::string& answer) {
    return drawnScript("6{Enter}{idle}" + answer + "{Enter}");
}

TEST(UserDefinedSpiral, AnswersGiveTheirStepAndWindow) {
    struct Case {
        std::string answer;
        // Left empty where the number of segments is not pinned; the window is still checked for
        // that answer.
        std::optional<std::size_t> segments;
        double k;
    };
    // Counts follow from 50 pi divided by the step of 2 pi / sides, plus one for angle 0. "4"
    // gives 100 + 1, "Pi" has step 2 and gives 78 + 1, and "0.5PI", read as 0.5, has step 12.566
    // and gives 12 + 1. Above 4 sides the window scale goes from 0.5 to 1.
    const Case cases[] = {
        {"4", 101, 0.5},  // squares; 4 is not above 4
        {"5", std::nullopt, 1},
        {"2.5", 63, 0.5},    // five-pointed stars
        {"0.5PI", 13, 0.5},  // not a name: the number 0.5
        {"0.01", 1, 0.5},
        // The names of multiples of pi, in any case.
        {".5pi", 40, 0.5},
        {"Pi", 79, 0.5},
        {"1.5pI", 118, 1},
        {"2pi", 158, 1},
        {"2.5Pi", 197, 1},
        {"3PI", 236, 1},
        {"3.5pi", 275, 1},
        {"4Pi", 315, 1},
        {"5pI", 393, 1},
        {"6pi", 472, 1},
        {"7Pi", 550, 1},
        {"8pi", 629, 1},
        {"9PI", 707, 1},
        {"10pi", 786, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const SpiralRun run = runSpiral(answerScript(c.answer));
        const FrameCopy& drawn = run.result.capture("drawn");
        // The prompt is 59 characters long with its trailing blank, so the answer follows
        // directly.
        EXPECT_EQ(drawn.rowText(1).substr(0, 59 + c.answer.size()), kSidesPrompt + c.answer);
        if (c.segments) {
            EXPECT_EQ(run.segments.size(), *c.segments);
        }
        // The prompt stands at the top, so the bottom shows the window's scale.
        if (run.segments.size() > 1) {
            EXPECT_NEAR(litExtent(drawn).bottom,
                        vertexExtent(run.segments, c.k, drawn.width, drawn.height).bottom, 1);
        }
    }
}

TEST(UserDefinedSpiral, WholeNumbersRedrawTheFixedPolygons) {
    struct Case {
        const char* answer;
        const char* effect;
    };
    for (const Case c : {Case{"3", "4"}, Case{"6", "3"}, Case{"12", "5"}}) {
        SCOPED_TRACE(c.answer);
        const SpiralRun user = runSpiral(answerScript(c.answer));
        const SpiralRun fixed = runSpiral(drawnScript(std::string(c.effect) + "{Enter}"));
        ASSERT_EQ(user.segments.size(), fixed.segments.size());
        // Exact equality is meant here: an answer of 3 has to give the very same single-precision
        // angles as the fixed triangles, not just close ones.
        for (std::size_t i = 0; i < user.segments.size(); ++i) {
            ASSERT_EQ(user.segments[i].b.x, fixed.segments[i].b.x) << i;
            ASSERT_EQ(user.segments[i].b.y, fixed.segments[i].b.y) << i;
            ASSERT_EQ(user.segments[i].colour, fixed.segments[i].colour) << i;
        }
        // Pixel for pixel, below the prompt's row of 14-pixel characters.
        const FrameCopy& a = user.result.capture("drawn");
        const FrameCopy& b = fixed.result.capture("drawn");
        // Pixels are stored row by row, so skipping 14 * 640 = 8960 of them passes over the
        // prompt, which the fixed effect does not print.
        const std::size_t promptPixels = 14 * static_cast<std::size_t>(a.width);
        EXPECT_TRUE(std::equal(a.pixels.begin() + promptPixels, a.pixels.end(),
                               b.pixels.begin() + promptPixels, b.pixels.end()));
    }
}

// 0, no number, a value whose step leaves the single range and one beyond
// that range give no step; like a negative answer they leave only the start
// point, and the picture waits for a key.
TEST(UserDefinedSpiral, AnswersWithoutAStepDrawOnlyTheStartPointAndWait) {
    // For 1e-39 the step would be about 6.3e39, beyond the largest single of about 3.4e38, while
    // 1e39 is already too large itself.
    for (const char* answer : {"-3", "0", "", "abc", "1e-39", "-1e-39", "1e39", "1e400"}) {
        SCOPED_TRACE(answer);
        const SpiralRun run = runSpiral(answerScript(answer) + "x{idle}{text menu}");
        ASSERT_FALSE(run.result.failed) << run.result.message;
        // The start point is the only call, so not even the zero-length first segment is drawn.
        ASSERT_EQ(run.calls.size(), 1u);
        EXPECT_EQ(run.calls[0].kind, DrawCall::Plot);
        EXPECT_EQ(run.result.capture("drawn").mode, 9);
        EXPECT_TRUE(run.result.capture("menu").isText);
    }
}

}  // namespace
}  // namespace kaleidra::testing
