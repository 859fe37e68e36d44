// The scatter figures: the galaxy (12), the explosion (21) and the swirl
// (22), the wave colours the explosion shares with the boom field, and the
// group's menu numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "effects/catalogue.h"
#include "effects/scatter/scatter_effects.h"
#include "effects/shared/wave_colours.h"
#include "machine/adapter/palette.h"
#include "support/draw_recorder.h"
#include "support/effect_run.h"
#include "support/harness.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// Runs the galaxy, explosion and swirl routines on scripted machines and holds their recorded
// drawing calls, and in places the pixels left behind, against radii, colours and orders worked
// out here. Most tests call a routine directly through EffectRun; those that need the dispatcher
// or the program's exit status go through runHeadless and a menu number. ScreenAtEllipse adds a
// look at the screen between two drawing calls, which the final picture cannot give.
// showsPaletteSet serves the tests on four-colour output: it compares palette slots 1 to 3 with
// the given set and leaves slot 0 unchecked.
bool showsPaletteSet(const Display& display, int set) {
    const Frame frame = display.frame();
    const auto colours = cgaPaletteSet(set);
    for (int i = 0; i < 3; ++i) {
        if (!(frame.palette[1 + i] == toRgb(standardDacColour(colours[i])))) return false;
    }
    return true;
}

// --- Galaxy -----------------------------------------------------------------

TEST(Galaxy, TracesOneUnclippedChainOf1257SegmentsInMode1WithPaletteSet1) {
    for (Adapter adapter : {Adapter::Vga, Adapter::Cga}) {
        SCOPED_TRACE(adapter == Adapter::Vga ? "VGA" : "CGA");
        // Keys waiting do not stop it and are left for the menu.
        EffectRun run(adapter, "xy");
        galaxyEffect(run.program);
        const Display& display = run.machine.display;
        EXPECT_EQ(display.mode(), 1);
        EXPECT_TRUE(showsPaletteSet(display, 1));
        // The first key of the script is still the next one to be read, so the effect took none.
        EXPECT_EQ(run.machine.console.pollKey(), "x");

        const std::vector<DrawCall>& calls = run.recorder.calls;
        // One plot and 1257 line segments; the fixed size also makes the indexing below valid.
        ASSERT_EQ(calls.size(), 1258u);
        EXPECT_EQ(calls[0].kind, DrawCall::Plot);
        EXPECT_EQ(calls[0].a.x, 0);
        EXPECT_EQ(calls[0].a.y, 0);
        EXPECT_EQ(calls[0].colour, kDefaultColour);
        // A zero-length segment at the origin in colour 1 first.
        EXPECT_EQ(calls[1].kind, DrawCall::Line);
        EXPECT_EQ(calls[1].b.x, 0);
        EXPECT_EQ(calls[1].b.y, 0);
        EXPECT_EQ(calls[1].colour, 1);

        float largest = 0;
        for (std::size_t i = 1; i < calls.size(); ++i) {
            const DrawCall& line = calls[i];
            ASSERT_EQ(line.kind, DrawCall::Line);
            // Each segment has to start at the x where the one before it ended. The plot counts as
            // ending at 0, because its end point is not what the chain continues from.
            ASSERT_EQ(line.a.x, calls[i - 1].kind == DrawCall::Plot ? 0 : calls[i - 1].b.x) << i;
            // The angle of the vertex, from its radius 1.1 t, names the colour.
            const double t = std::hypot(line.b.x, line.b.y) / 1.1;
            // The parameter t grows by 0.2 per segment, from 0 at i = 1 to 251.2 at i = 1257. The
            // tolerance widens with the index, from 0.002 to about 1.26, and so leaves room for an
            // error that builds up along the chain.
            ASSERT_NEAR(t, 0.2 * (i - 1), 1e-3 * (i + 1)) << i;
            // The colour cycles through 1, 2 and 3 as t is rounded to a whole number: t = 0.4
            // rounds to 0 and gives 1, t = 0.6 rounds to 1 and gives 2, and t = 2.6 rounds to 3
            // and gives 1 again.
            ASSERT_EQ(line.colour, std::fmod(std::nearbyint(t), 3.0) + 1) << i;
            ASSERT_GE(line.b.x, -960);
            ASSERT_LE(line.b.x, 768);
            ASSERT_GE(line.b.y, -768);
            ASSERT_LE(line.b.y, 576);
            largest = std::max(largest, std::hypot(line.b.x, line.b.y));
        }
        // The last vertex is the farthest out: 1.1 times 251.2 is 276.32.
        EXPECT_NEAR(largest, 276.3, 0.1);
        const auto& frame = display.frame();
        for (int i = 0; i < frame.width * frame.height; ++i) ASSERT_LE(frame.pixels[i], 3);
    }
}

TEST(Galaxy, DrawsRightOfAndAboveTheScreenCentre) {
    EffectRun run(Adapter::Vga);
    galaxyEffect(run.program);
    const Display& display = run.machine.display;
    // The origin lies at about pixel (177, 85); its colour-3 plot is drawn over.
    long left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Only drawn pixels count; colour 0 is the background.
            if (display.pixel(x, y) == 0) continue;
            (x < 177 ? left : right) += 1;
            (y < 85 ? top : bottom) += 1;
            // The figure has to stay within columns 123 to 231 and rows 41 to 129, which catches
            // stray pixels that the balance of the halves would hide.
            ASSERT_LT(std::abs(x - 177), 55) << x << "," << y;
            ASSERT_LT(std::abs(y - 85), 45) << x << "," << y;
        }
    }
    // A figure centred on the origin puts about as many pixels on one side as on the other. A
    // shifted origin would upset one of these two ratios.
    EXPECT_NEAR(static_cast<double>(left) / right, 1.0, 0.1);
    EXPECT_NEAR(static_cast<double>(top) / bottom, 1.0, 0.1);
}

// --- Wave colours and the explosion --------------------------------------

TEST(WaveColours, ModeOnePicksPaletteSet1AndOtherwiseRedYellowBlack) {
    EffectRun cga(Adapter::Cga);
    cga.machine.display.setScreenMode(1);
    // Set 0 is put in place first, so that finding set 1 below shows that chooseWaveColours
    // selected it.
    cga.machine.display.setColors(std::nullopt, 0);
    const WaveColours onCga = chooseWaveColours(cga.program);
    EXPECT_EQ((std::vector<int>{onCga.first, onCga.second, onCga.third}),
              (std::vector<int>{2, 3, 0}));
    EXPECT_TRUE(showsPaletteSet(cga.machine.display, 1));

    EffectRun vga(Adapter::Vga);
    vga.machine.display.setScreenMode(7);
    const WaveColours onVga = chooseWaveColours(vga.program);
    EXPECT_EQ((std::vector<int>{onVga.first, onVga.second, onVga.third}),
              (std::vector<int>{4, 14, 0}));
}

using Circle = std::pair<double, double>;  // radius, colour

struct ExplosionCase {
    const char* name;
    std::string typed;
    // Kept as a float because the recorded radius is compared exactly: 0.2f widened to double is
    // not equal to the double 0.2.
    float size;
    std::vector<Circle> waves;
};

// Rows print by name in test listings and failures.
void PrintTo(const ExplosionCase& row, std::ostream* out) { *out << row.name; }

class ExplosionTest : public ::testing::TestWithParam<ExplosionCase> {};

TEST_P(ExplosionTest, DrawsTheDiscThenTheThreeWavesAndWaits) {
    const ExplosionCase& c = GetParam();
    EffectRun run(Adapter::Vga, "{idle}" + c.typed + "{Enter}{idle}k");
    explosionEffect(run.program);

    const std::vector<DrawCall>& calls = run.recorder.calls;
    // Guards the two fixed calls, the disc's outline and its fill, that are indexed next. Whatever
    // follows them must belong to the waves.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, DrawCall::Ellipse);
    EXPECT_EQ(calls[0].a.x, 160);
    EXPECT_EQ(calls[0].a.y, 100);
    EXPECT_EQ(calls[0].radius, c.size);
    EXPECT_EQ(calls[0].colour, 1);
    // The disc is the one ellipse here with an explicit aspect; the wave circles below must come
    // without one.
    EXPECT_EQ(calls[0].aspect, 0.5);
    EXPECT_EQ(calls[1].kind, DrawCall::Fill);
    EXPECT_EQ(calls[1].a.x, 160);
    EXPECT_EQ(calls[1].a.y, 100);
    EXPECT_EQ(calls[1].paint, 1);
    EXPECT_FALSE(calls[1].border.has_value());

    std::vector<Circle> waves;
    for (std::size_t i = 2; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].kind, DrawCall::Ellipse);
        EXPECT_EQ(calls[i].a.x, 160);
        EXPECT_EQ(calls[i].a.y, 100);
        EXPECT_FALSE(calls[i].aspect.has_value());
        waves.push_back({calls[i].radius, calls[i].colour});
    }
    // Order matters as well as content, since the last wave can only wipe out what is already
    // drawn. For sizes 0 and .2 the list must be empty.
    EXPECT_EQ(waves, c.waves);

    const Display& display = run.machine.display;
    EXPECT_EQ(display.mode(), 7);  // left for the main loop to change
    std::string prompt;
    for (int column = 0; column < 15; ++column)
        prompt += static_cast<char>(display.cellAt(0, column).code);
    EXPECT_EQ(prompt, "Size in pixels:");
}

// Follows the same pattern as the short cases: the first wave stops below the size, the second
// starts at 0 and the third includes the size itself. That makes 149 + 150 + 151 = 450 circles.
std::vector<Circle> largeWaves() {
    std::vector<Circle> waves;
    for (int r = 1; r < 150; ++r) waves.push_back({r, 4});
    for (int r = 0; r < 150; ++r) waves.push_back({r, 14});
    for (int r = 0; r <= 150; ++r) waves.push_back({r, 0});
    return waves;
}

// In the row for 2.5, the second wave's 0.5 and 1.5 appear as 0 and 2 because ties go to the even
// number, so no circle of radius 1 is expected there. In the row for 1, the first wave is empty,
// since its radii start at 1 and must stay below the size.
INSTANTIATE_TEST_SUITE_P(
    Scatter, ExplosionTest,
    ::testing::Values(
        ExplosionCase{"Zero", "0", 0, {}}, ExplosionCase{"BelowAThird", ".2", 0.2f, {}},
        ExplosionCase{"One", "1", 1, {{0, 14}, {0, 0}, {1, 0}}},
        // The second wave's radii 0.5 and 1.5 come to the display whole, as
        // the third wave's are.
        ExplosionCase{
            "TwoAndAHalf", "2.5", 2.5f, {{1, 4}, {2, 4}, {0, 14}, {2, 14}, {0, 0}, {1, 0}, {2, 0}}},
        ExplosionCase{"Three",
                      "3",
                      3,
                      {{1, 4}, {2, 4}, {0, 14}, {1, 14}, {2, 14}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        ExplosionCase{"ClippedAt150", "150", 150, largeWaves()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Explosion, SizeZeroLeavesASinglePixelOfTheDisc) {
    EffectRun run(Adapter::Vga, "{idle}0{Enter}{idle}k");
    explosionEffect(run.program);
    const Display& display = run.machine.display;
    EXPECT_EQ(display.pixel(160, 100), 1);
    long ones = 0;
    for (int y = 20; y < 200; ++y) {  // below the prompt
        for (int x = 0; x < 320; ++x) ones += display.pixel(x, y) == 1;
    }
    // The fill starts on the one pixel the outline left. If it spread from there, the count would
    // be far above 1.
    EXPECT_EQ(ones, 1);
}

// The last wave wipes out every ring the first two drew, for whole and
// fractional sizes alike, on every adapter: none of their colours is left.
TEST(Explosion, TheLastWaveLeavesNoRingOfTheFirstTwo) {
    for (const Adapter adapter : {Adapter::Vga, Adapter::Cga}) {
        for (const char* typed : {"2", "2.5", "3", "3.5", "4.5", "7.5", "12"}) {
            SCOPED_TRACE(std::string(typed) + (adapter == Adapter::Cga ? " on CGA" : " on VGA"));
            EffectRun run(adapter, std::string("{idle}") + typed + "{Enter}{idle}k");
            explosionEffect(run.program);
            const Display& display = run.machine.display;
            // These are the first two wave colours of chooseWaveColours for each adapter. The
            // disc's colour 1 is neither of them, so what remains of the disc does not count as a
            // leftover.
            const int first = adapter == Adapter::Cga ? 2 : 4;
            const int second = adapter == Adapter::Cga ? 3 : 14;
            // Gathers the coordinates of leftover pixels, so that a failure shows where they are
            // and not just that some exist.
            std::string left;
            for (int y = 20; y < 200; ++y) {  // below the prompt
                for (int x = 0; x < 320; ++x) {
                    const int colour = display.pixel(x, y);
                    if (colour == first || colour == second) {
                        left += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                    }
                }
            }
            EXPECT_EQ(left, "");
        }
    }
}

TEST(Explosion, OnCgaTheDiscIsCyanAndTheWavesMagentaWhiteAndBlack) {
    EffectRun run(Adapter::Cga, "{idle}3{Enter}{idle}k");
    explosionEffect(run.program);
    EXPECT_TRUE(showsPaletteSet(run.machine.display, 1));
    std::vector<double> colours;
    for (const DrawCall& call : run.recorder.only(DrawCall::Ellipse))
        colours.push_back(call.colour);
    // Size 3 gives one disc outline, two circles of the first wave, three of the second and four
    // of the third.
    EXPECT_EQ(colours, (std::vector<double>{1, 2, 2, 3, 3, 3, 0, 0, 0, 0}));
}

TEST(Explosion, SizesOutOfRangeEndTheProgramWithTheirMessage) {
    // 32767.5 lies just past 32767, the largest signed 16-bit integer, and so tests the edge of
    // the range, while 40000 is well beyond it.
    const std::pair<const char*, const char*> cases[] = {
        {"-1", "Illegal function call"}, {"40000", "Overflow"}, {"32767.5", "Overflow"}};
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        RunSetup setup;
        setup.script = std::string("21{Enter}{idle}") + typed + "{Enter}{idle}k";
        const RunResult result = runHeadless(setup);
        EXPECT_TRUE(result.failed);
        // Status 1 marks a program ended by an error, as opposed to the 3 of a script that ran
        // out.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.message, message);
    }
}

// --- Swirl ------------------------------------------------------------------

// Copies the screen as it stands when a given ellipse is about to be drawn.
struct ScreenAtEllipse : DrawRecorder {
    // Not owned, and null until the test sets it; it must be set before the effect draws the
    // wanted ellipse.
    const Display* display = nullptr;
    // Index from 0 of the ellipse to stop at: 1 copies the screen after the first ring and its
    // fill, just before the second ring.
    std::size_t wanted = 0;
    std::vector<std::uint8_t> screen;
    void onEllipse(Point centre, double radius, double colour,
                   std::optional<double> aspect) override {
        // The number of ellipses recorded so far is the index of the one now announced, because
        // this call is recorded only at the end. The test therefore holds for one call, and the
        // screen is copied once, row by row.
        if (only(DrawCall::Ellipse).size() == wanted) {
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 320; ++x) screen.push_back(display->pixel(x, y));
            }
        }
        // The base class has to record the ellipse too, or the count above would never advance.
        DrawRecorder::onEllipse(centre, radius, colour, aspect);
    }
};

TEST(Swirl, DrawsAndFills181RingsFromTheOutsideIn) {
    for (Adapter adapter : {Adapter::Vga, Adapter::Cga}) {
        SCOPED_TRACE(adapter == Adapter::Vga ? "VGA" : "CGA");
        EffectRun run(adapter);
        swirlEffect(run.program);
        const std::vector<DrawCall>& calls = run.recorder.calls;
        // Radii 180 down to 0 make 181 passes, each with a ring followed at once by its fill.
        ASSERT_EQ(calls.size(), 2u * 181);
        const int colourCount = adapter == Adapter::Vga ? 16 : 4;
        for (int pass = 0; pass < 181; ++pass) {
            const int r = 180 - pass;
            const DrawCall& ring = calls[2 * pass];
            const DrawCall& fill = calls[2 * pass + 1];
            ASSERT_EQ(ring.kind, DrawCall::Ellipse);
            ASSERT_EQ(ring.radius, r);
            ASSERT_EQ(ring.colour, r % colourCount) << r;
            ASSERT_FALSE(ring.aspect.has_value());
            ASSERT_EQ(fill.kind, DrawCall::Fill);
            ASSERT_EQ(fill.a.x, 160);
            ASSERT_EQ(fill.a.y, 100);
            // The paint cycles through four colours even where the ring has sixteen. On VGA radius
            // 13 has a ring of 13 painted inside with 1, so the border must be passed separately
            // for the fill to stop at the ring.
            ASSERT_EQ(fill.paint, r % 4) << r;
            ASSERT_EQ(fill.border, r % colourCount) << r;
        }
        // Radius 0 draws the centre black; its fill changes nothing.
        EXPECT_EQ(run.machine.display.pixel(160, 100), 0);
        EXPECT_EQ(run.machine.display.mode(), run.program.shared.colorMode);
    }
}

TEST(Swirl, OnCgaColoursCycle0321FromTheOutside) {
    EffectRun run(Adapter::Cga);
    swirlEffect(run.program);
    std::vector<double> first;
    for (const DrawCall& call : run.recorder.only(DrawCall::Fill)) {
        if (first.size() < 8) first.push_back(*call.paint);
    }
    // Radius 180 divides by 4 and gives 0; 179, 178 and 177 then give 3, 2 and 1.
    EXPECT_EQ(first, (std::vector<double>{0, 3, 2, 1, 0, 3, 2, 1}));
}

TEST(Swirl, FirstPassLeavesTheInsideBlackAndTheSecondFillStopsAtItsRing) {
    for (std::size_t pass : {1u, 2u}) {
        SCOPED_TRACE(pass);
        EffectRun run(Adapter::Vga);
        ScreenAtEllipse observer;
        observer.display = &run.machine.display;
        observer.wanted = pass;
        run.machine.display.setObserver(&observer);
        swirlEffect(run.program);
        // Exactly one full screen was copied; an ellipse index never reached would leave the
        // vector empty.
        ASSERT_EQ(observer.screen.size(), 320u * 200);
        auto at = [&](int x, int y) { return observer.screen[y * 320 + x]; };
        long ring = 0;
        for (int y = 0; y < 200; ++y) {
            // Colour 4 belongs to the outermost ring, as 180 mod 16 is 4. It must still be visible
            // after the second pass.
            for (int x = 0; x < 320; ++x) ring += at(x, y) == 4;
        }
        EXPECT_GT(ring, 0);  // the radius-180 ring, clipped at the screen edges
        EXPECT_EQ(at(0, 0), 0);
        EXPECT_EQ(at(319, 199), 0);
        if (pass == 1) {
            // Ring colour 4, fill colour 0: all but the ring stays black.
            EXPECT_EQ(ring + std::count(observer.screen.begin(), observer.screen.end(), 0),
                      320L * 200);
        } else {
            // Ring 179 in colour 3, filled with 3 inside; the corners outside stay black.
            EXPECT_EQ(at(160, 100), 3);
            EXPECT_EQ(at(160, 1), 3);  // the top edge bounds the fill where the ring is clipped
            EXPECT_EQ(at(160, 198), 3);
        }
    }
}

// --- Menu numbers -----------------------------------------------------------

TEST(ScatterRegistry, TheDispatcherStoresCountsBeforeTheSharedRoutines) {
    DrawRecorder recorder;
    RunSetup setup;
    setup.script = "11{Enter}{idle}00{Enter}y";
    setup.observer = &recorder;
    const RunResult result = runHeadless(setup);
    EXPECT_EQ(result.status, 0);
    // The stored count and the number of ellipses have to match, which shows that the value was in
    // place before the drawing routine read it.
    EXPECT_EQ(result.stored.circleCount, 5000);
    EXPECT_EQ(recorder.only(DrawCall::Ellipse).size(), 5000u);
}

}  // namespace
}  // namespace kaleidra::testing
