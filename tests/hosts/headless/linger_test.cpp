// The linger time: how long a headless run goes on once its key script can
// go no further by itself. Drawing time never counts against it, so a paced
// run gets as far as the same run at full speed; waits on the clock or for
// a key past the linger end the run.

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace kaleidra::testing {
namespace {

TEST(Linger, CountsOnlyOnceTheProgramWaitsAndNothingMoreCanCome) {
    const struct {
        const char* name;
        const char* script;
        double speed;  // 0: full speed
        double lingerS;
        int status;
        const char* message;
        const char* capture;  // a capture the run must have taken, or nullptr
    } cases[] = {
        // Start-up and the help's pages take drawing time while an {idle}
        // holds the script: the timed items after them all still come.
        {"paced, no linger", "{idle}98{Enter}{wait 1}{shot t}{wait 1}x{idle}00{Enter}y", 1, 0, 0,
         "", "t"},
        {"full speed, no linger", "{idle}98{Enter}{wait 1}{shot t}{wait 1}x{idle}00{Enter}y", 0, 0,
         0, "", "t"},
        // A script used up while the galaxy draws: the drawing ends, then
        // the menu's wait for a key ends the run.
        {"used up while drawing", "12{Enter}", 1, 0, 3, "the key script is used up", nullptr},
        // A colour sweep runs until a key, waiting on the clock: the linger
        // ends it, held at an {idle} or with the script used up.
        {"sweep held at an idle", "16{Enter}{idle}x", 1, 2, 3,
         "the key script's linger time passed", nullptr},
        {"sweep, script used up", "16{Enter}", 0, 2, 3, "the key script's linger time passed",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunSetup setup(c.script);
        setup.speed = c.speed;
        setup.lingerS = c.lingerS;
        const RunResult result = runHeadless(setup);
        EXPECT_EQ(result.status, c.status) << result.message;
        EXPECT_EQ(result.message, c.message);
        if (c.capture) {
            EXPECT_EQ(result.captures.count(c.capture), 1u);
        }
    }
}

}  // namespace
}  // namespace kaleidra::testing
