#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace kaleidra::testing {
namespace {

// How long an effect draws on the virtual time line: from the moment its
// number is entered until the program next waits for a key (the effect's
// own key wait, or the menu for the effects that return at once).
double drawingTimeS(const std::string& number, double speed) {
    RunSetup setup("{idle}" + number + "{Enter}{shot start}{idle}{shot end}{Esc}x{Enter}");
    setup.speed = speed;
    const RunResult run = runHeadless(setup);
    EXPECT_EQ(run.status, 0) << run.message;
    return run.capture("end").timeS - run.capture("start").timeS;
}

struct PaceCase {
    const char* number;
    const char* name;
    double minS;
    double maxS;
};

// The pace of a period PC: how long each of these took to draw there.
constexpr PaceCase kPaceCases[] = {
    {"12", "galaxy", 2, 4},        {"22", "swirl", 8, 15},  {"09", "1000 circles", 1, 3},
    {"02", "random bitmap", 2, 5}, {"01", "spiral", 8, 20}, {"07", "1000 lines", 1, 3},
};

TEST(Pace, EffectsDrawAtThePeriodPaceAndTwiceAsFastAtSpeedTwo) {
    for (const PaceCase& c : kPaceCases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.name);
        const double atSpeedOne = drawingTimeS(c.number, 1);
        EXPECT_GE(atSpeedOne, c.minS);
        EXPECT_LE(atSpeedOne, c.maxS);
        const double atSpeedTwo = drawingTimeS(c.number, 2);
        EXPECT_NEAR(atSpeedTwo, atSpeedOne / 2, atSpeedOne * 0.02);
    }
}

}  // namespace
}  // namespace kaleidra::testing
