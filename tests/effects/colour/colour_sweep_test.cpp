// The colour sweeps of entries 13, 15 and 16: the bars of a sweep, the
// picture each sweep leaves, the clock waits and the key test between sweeps.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "effects/colour/colour_effects.h"
#include "machine/console/console.h"
#include "support/harness.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

constexpr double kTickS = 1.0 / Console::kTicksPerSecond;

struct Bar {
    float x;
    double colour;
    double timeS;
};

// Keeps every bar and, as each sweep begins with its bar at x = 320, the
// screen the sweep before it left.
class SweepWatcher : public DrawObserver {
public:
    SweepWatcher(const Display& display, const Host& host) : display_(display), host_(host) {}

    void onLine(Point from, Point, double colour, LineShape shape) override {
        if (shape != LineShape::FilledBox) return;
        if (from.x == 320 && !bars.empty()) afterSweep.push_back(pixels());
        bars.push_back({from.x, colour, host_.now()});
    }
    std::vector<std::uint8_t> pixels() const {
        const Frame frame = display_.frame();
        return {frame.pixels, frame.pixels + frame.width * frame.height};
    }

    std::vector<Bar> bars;
    std::vector<std::vector<std::uint8_t>> afterSweep;

private:
    const Display& display_;
    const Host& host_;
};

// One sweep effect on a bare machine until the key of `keys` ends it; the
// screen after the last sweep joins the ones the watcher kept.
struct SweepRun {
    SweepRun(EffectRoutine effect, const std::string& keys)
        : machine(keys),
          program{machine.display, machine.console},
          watcher(machine.display, machine.host) {
        machine.display.setObserver(&watcher);
        effect(program);
        watcher.afterSweep.push_back(watcher.pixels());
    }
    std::vector<Bar> sweep(std::size_t index, std::size_t barsPerSweep) const {
        const auto first = watcher.bars.begin() + static_cast<long>(index * barsPerSweep);
        return {first, first + static_cast<long>(barsPerSweep)};
    }
    TestMachine machine;
    Program program;
    SweepWatcher watcher;
};

struct SweepCase {
    const char* name;
    EffectRoutine effect;
    int barsPerSweep;
    int colours;
    const char* keyDuringFirstSweep;
};

// Rows print by name in test listings and failures.
void PrintTo(const SweepCase& row, std::ostream* out) { *out << row.name; }

const SweepCase kSweeps[] = {
    {"Cga13", cgaColorEffect1, 5, 4, "{wait 0.1}x"},
    {"Ega15", egaColorEffect, 17, 16, "{wait 0.5}x"},
    {"Vga16", vgaColorEffect, 257, 256, "{wait 1}x"},
};

class SweepKeys : public ::testing::TestWithParam<SweepCase> {};

// A key that comes during the first sweep ends the effect only after that
// sweep's last bar, at x = 0, and its wait; every bar has one clock wait,
// which sleeps to the clock's next tick.
TEST_P(SweepKeys, KeyDuringASweepEndsItAfterItsLastBar) {
    const SweepCase& c = GetParam();
    SweepRun run(c.effect, c.keyDuringFirstSweep);
    const std::vector<Bar>& bars = run.watcher.bars;
    ASSERT_EQ(bars.size(), static_cast<std::size_t>(c.barsPerSweep));
    EXPECT_EQ(bars.front().x, 320);
    EXPECT_EQ(bars.back().x, 0);
    // One sleep per bar; the key's arrival may split one of them in two.
    EXPECT_GE(run.machine.host.waits, c.barsPerSweep);
    EXPECT_LE(run.machine.host.waits, c.barsPerSweep + 1);
    // From the first bar to the end: the first wait ends at the next tick,
    // each further one a whole tick later.
    const double span = run.machine.host.now() - bars.front().timeS;
    EXPECT_GT(span, (c.barsPerSweep - 1) * kTickS);
    EXPECT_LE(span, c.barsPerSweep * kTickS + 1e-9);
    for (std::size_t i = 2; i < bars.size(); ++i) {
        EXPECT_NEAR(bars[i].timeS - bars[i - 1].timeS, kTickS, 1e-6) << "bar " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Colour, SweepKeys, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen after each sweep, with the offset that sweep used.
using Picture = std::function<int(int x, int offset)>;

void expectPictures(const SweepRun& run, int sweeps, int colours, const Picture& colourAt) {
    ASSERT_GE(run.watcher.afterSweep.size(), static_cast<std::size_t>(sweeps));
    for (int s = 0; s < sweeps; ++s) {
        const std::vector<std::uint8_t>& screen = run.watcher.afterSweep[s];
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) wrong += screen[y * 320 + x] != colourAt(x, s % colours);
        }
        EXPECT_EQ(wrong, 0) << "after sweep " << s;
    }
}

TEST(ColourSweep, Entry13ShowsFourBarsMovingOnEachSweepAndRepeatingEveryFour) {
    SweepRun run(cgaColorEffect1, "{wait 2.9}x");  // ten sweeps of five ticks
    expectPictures(run, 10, 4, [](int x, int offset) { return (offset + x / 80) % 4; });
}

TEST(ColourSweep, Entry15ShowsThirteenStripesAndWrapsAfterSixteenSweeps) {
    SweepRun run(egaColorEffect, "{wait 17.5}x");  // nineteen sweeps of 17 ticks
    expectPictures(run, 18, 16, [](int x, int offset) {
        return x < 80 ? offset : (offset + 1 + (x - 80) / 20) % 16;
    });
}

// Sweep index s draws with offset s mod 256.
double colourOfBarAt(const std::vector<Bar>& sweep, float x) {
    for (const Bar& bar : sweep) {
        if (bar.x == x) return bar.colour;
    }
    ADD_FAILURE() << "no bar at " << x;
    return -1;
}

TEST(ColourSweep, Entry16RoundsTiesToEvenAndWrapsTheOffsetAfter256Sweeps) {
    SweepRun run(vgaColorEffect, "{wait 3630}x");  // 257 sweeps of 257 ticks
    ASSERT_GE(run.watcher.bars.size(), 258u * 257u);

    const std::vector<Bar> first = run.sweep(0, 257);
    EXPECT_EQ(colourOfBarAt(first, 40), 0);   // 0.5 to even
    EXPECT_EQ(colourOfBarAt(first, 120), 2);  // 1.5 to even
    EXPECT_EQ(colourOfBarAt(first, 320), 4);
    const std::vector<Bar> second = run.sweep(1, 257);
    EXPECT_EQ(colourOfBarAt(second, 40), 2);  // 1.5
    EXPECT_EQ(colourOfBarAt(second, 38.75f), 1);
    EXPECT_EQ(colourOfBarAt(second, 41.25f), 2);

    const std::vector<Bar> last = run.sweep(255, 257);
    EXPECT_EQ(colourOfBarAt(last, 0), 255);
    EXPECT_EQ(colourOfBarAt(last, 1.25f), 255);
    EXPECT_EQ(colourOfBarAt(last, 38.75f), 255);
    EXPECT_EQ(colourOfBarAt(last, 40), 0);  // 255.5 rounds to 256, taken less 256
    EXPECT_EQ(colourOfBarAt(last, 320), 3);
    const std::vector<Bar> wrapped = run.sweep(256, 257);
    EXPECT_EQ(colourOfBarAt(wrapped, 0), 0);
    EXPECT_EQ(colourOfBarAt(wrapped, 40), 0);
}

TEST(ColourSweep, Entry16NeverDrawsEveryTenthColumnFromSeven) {
    SweepRun run(vgaColorEffect, "{wait 20}x");  // two sweeps; the second's colours are 1 to 5
    ASSERT_GE(run.watcher.afterSweep.size(), 2u);
    const std::vector<std::uint8_t>& screen = run.watcher.afterSweep[1];
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 200; ++y) {
            ASSERT_EQ(screen[y * 320 + x] == 0, x % 10 == 7) << "x " << x << " y " << y;
        }
    }
}

// The whole program: a key typed ahead ends the sweep after one sweep, the
// menu comes back at once and never sees the key; the time line shows the
// length of one sweep.
struct WholeSweepCase {
    const char* entry;
    double sweepS;
};

TEST(ColourSweep, OneSweepOnTheVirtualClockThenTheMenuWithoutAFurtherKey) {
    const WholeSweepCase cases[] = {{"13", 5 * kTickS}, {"15", 17 * kTickS}, {"16", 257 * kTickS}};
    for (const WholeSweepCase& c : cases) {
        SCOPED_TRACE(c.entry);
        RunSetup setup;
        setup.script = std::string(c.entry) + "{Enter}x";
        const RunResult result = runHeadless(setup);
        EXPECT_EQ(result.status, 3);  // waiting at the menu's prompt
        EXPECT_NEAR(result.endTimeS, c.sweepS, kTickS);
        ASSERT_TRUE(result.last.isText);
        EXPECT_EQ(result.last.rowText(1).substr(0, 9), "K A L E I");
        EXPECT_EQ(result.last.rowText(23).substr(35, 1), " ");  // the x was the sweep's
    }
    EXPECT_NEAR(17 * kTickS, 1.0, 0.1);
    EXPECT_NEAR(257 * kTickS, 14.1, 0.1);
}

}  // namespace
}  // namespace kaleidra::testing
