// Entry 23: pairs of booms drawn ring by ring and wiped out again, checked
// call by call against a twin of the console's random stream.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "effects/colour/colour_effects.h"
#include "machine/console/random.h"
#include "support/draw_recorder.h"
#include "support/harness.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// Replays the boom arithmetic on a second random generator and requires the recorded ellipses to
// equal the result, ring for ring and in order. expectedRings builds the expected list; the
// parameterised test runs the effect on a scripted machine, turns each recorded call into a Ring
// and compares the lists. Both generators must start in the same state and be read in the same
// order, since one extra draw shifts what follows. A last test goes through the menu and looks
// only at the screen.
struct Ring {
    float x, y;
    double radius, colour;
    // Comparison is exact, so expectedRings has to round just as the effect does.
    bool operator==(const Ring&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ring& r) {
    return out << "(" << r.x << ", " << r.y << ") r " << r.radius << " c " << r.colour;
}

struct Colours {
    double first, second, third;
};

// The rings the booms of `pairs` pairs make, from a stream nobody else reads.
std::vector<Ring> expectedRings(int pairs, Colours colours) {
    RandomGenerator twin;  // the console's stream, never seeded on a bare machine
    auto scaled = [&twin](float range) { return std::floor(twin.next() * range); };
    struct Boom {
        float x, y, radius;
    };
    std::vector<Boom> booms;
    std::vector<Ring> rings;
    for (int m = 0; m < pairs; ++m) {
        // Five numbers are drawn per pair, in the order x and y of a, x and y of b, then the
        // shared size. x falls in 80 to 239, y in 50 to 149.
        Boom a{scaled(160) + 80, 0, 0};
        a.y = scaled(100) + 50;
        Boom b{scaled(160) + 80, 0, 0};
        b.y = scaled(100) + 50;
        // d is even, from 40 to 68, so d / 2 is a whole radius of 20 to 34.
        const float d = scaled(15) * 2 + 40;
        a.radius = b.radius = d / 2;
        for (int j = 1; j <= d; ++j) {
            for (const Boom& boom : {a, b}) {
                // With d = 40, j from 1 to 19 gives radii 1 to 19 in the first colour; j from 20
                // to 40 then starts again at radius 0 and grows to 20 in the second. The two booms
                // take turns at each j.
                if (j < d / 2) {
                    rings.push_back({boom.x, boom.y, double(j), colours.first});
                } else {
                    rings.push_back({boom.x, boom.y, j - d / 2, colours.second});
                }
            }
        }
        booms.push_back(a);
        booms.push_back(b);
    }
    // Wiping starts only after the last pair is drawn, boom by boom in the order of creation.
    for (const Boom& boom : booms) {
        for (int j = 1; j <= boom.radius; ++j) {
            rings.push_back({boom.x, boom.y, double(j), colours.third});
        }
    }
    return rings;
}

struct BoomCase {
    const char* name;
    Adapter adapter;
    const char* typed;
    int pairs;
};

// Rows print by name in test listings and failures.
void PrintTo(const BoomCase& row, std::ostream* out) { *out << row.name; }

// pairs is half the number typed, rounded down: 5.9 gives 2, and 1000 gives 128 instead of 500.
const BoomCase kBooms[] = {
    {"OneDrawsNothing", Adapter::Vga, "1", 0},
    {"NegativeDrawsNothing", Adapter::Vga, "-3", 0},
    {"ThreeIsOnePair", Adapter::Vga, "3", 1},
    {"FractionRoundsDown", Adapter::Vga, "5.9", 2},
    {"TwoHundredFifty", Adapter::Vga, "250", 125},
    {"ThousandIsCappedAtTheTable", Adapter::Vga, "1000", 128},
    {"CgaThree", Adapter::Cga, "3", 1},
    {"CgaTwoHundredFifty", Adapter::Cga, "250", 125},
};

class BoomField : public ::testing::TestWithParam<BoomCase> {};

TEST_P(BoomField, DrawsAndErasesTheBoomsTheRandomStreamGives) {
    const BoomCase& c = GetParam();
    const bool cga = c.adapter == Adapter::Cga;
    TestMachine machine(std::string(c.typed) + "{Enter}x", modesOf(c.adapter));
    Program program{machine.display, machine.console};
    program.shared.colorMode = cga ? 1 : 7;
    DrawRecorder recorder;
    machine.display.setObserver(&recorder);

    boomFieldEffect(program);

    std::vector<Ring> drawn;
    for (const DrawCall& call : recorder.calls) {
        ASSERT_EQ(call.kind, DrawCall::Ellipse);
        EXPECT_FALSE(call.aspect.has_value());
        drawn.push_back({call.a.x, call.a.y, call.radius, call.colour});
    }
    const Colours colours = cga ? Colours{2, 3, 0} : Colours{4, 14, 0};
    const std::vector<Ring> expected = expectedRings(c.pairs, colours);
    // The sizes must agree before the loop indexes both lists. With no pairs both are empty, and
    // the mode and prompt are still checked.
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], expected[i]) << "ring " << i;

    EXPECT_EQ(machine.display.mode(), cga ? 1 : 7);
    // The prompt and the number typed stay at the top left.
    const Frame frame = machine.display.frame();
    std::string top;
    for (int column = 0; column < frame.textColumns; ++column)
        top += char(frame.cells[column].code);
    EXPECT_EQ(top.substr(0, 26 + std::string(c.typed).size()),
              std::string("Number of booms(1 to 250)?") + c.typed);
}

INSTANTIATE_TEST_SUITE_P(Colour, BoomField, ::testing::ValuesIn(kBooms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoomFieldEntry, Entry23AsksForTheCountAndWaitsForAKeyWithThePromptInView) {
    RunSetup setup;
    setup.script = "23{Enter}{idle}250{Enter}{idle}{shot end}";
    const RunResult result = runHeadless(setup);
    EXPECT_EQ(result.status, 3);  // the script ran out in the final wait
    const FrameCopy& end = result.capture("end");
    EXPECT_EQ(end.mode, 7);
    EXPECT_EQ(end.rowText(1).substr(0, 29), "Number of booms(1 to 250)?250");
}

}  // namespace
}  // namespace kaleidra::testing
