// Entries 19 and 20: the menu's top 23 rows written again in random colours,
// checked cell by cell against a twin of the console's random stream.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "effects/colour/colour_effects.h"
#include "machine/console/random.h"
#include "machine/failure.h"
#include "shell/shell.h"
#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// The menu with an entry typed at its prompt, as the dispatcher leaves it.
struct MenuRun {
    MenuRun(float discolorMode, const std::string& keys)
        : machine(keys), program{machine.display, machine.console} {
        showMainMenu(program);
        machine.console.locate(23, 1, true);
        machine.console.printText("Enter number of effect(00 to quit):19", true);
        menu = cells();
        program.stored.discolorMode = discolorMode;
    }
    std::vector<TextCell> cells() const {
        const Frame frame = machine.display.frame();
        return {frame.cells, frame.cells + frame.textRows * frame.textColumns};
    }
    TestMachine machine;
    Program program;
    std::vector<TextCell> menu;
};

// Text attribute: foreground's low four bits, background in bits 4 to 6,
// foregrounds 16 to 31 blink (bit 7).
std::uint8_t textAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 15) | (background << 4) |
                                     (foreground >= 16 ? 0x80 : 0));
}

struct DiscolorCase {
    const char* name;
    float discolorMode;
    bool randomBackground;
};

// Rows print by name in test listings and failures.
void PrintTo(const DiscolorCase& row, std::ostream* out) { *out << row.name; }

class MenuDiscoloration : public ::testing::TestWithParam<DiscolorCase> {};

TEST_P(MenuDiscoloration, RecoloursRowsOneTo23InRandomColoursAndKeepsTheText) {
    const DiscolorCase& c = GetParam();
    MenuRun run(c.discolorMode, "x");
    menuDiscolorationEffect(run.program);
    const std::vector<TextCell> after = run.cells();

    RandomGenerator twin;  // the console's stream, never seeded on a bare machine
    std::set<int> backgrounds, foregrounds;
    for (int row = 0; row < 23; ++row) {
        for (int column = 0; column < 80; ++column) {
            const int i = row * 80 + column;
            const int foreground = static_cast<int>(std::floor(twin.next() * 32.0f));
            const int background =
                c.randomBackground ? static_cast<int>(std::floor(twin.next() * 8.0f)) : 0;
            foregrounds.insert(foreground);
            backgrounds.insert(background);
            ASSERT_EQ(after[i].code, run.menu[i].code)
                << "row " << row + 1 << " column " << column + 1;
            ASSERT_EQ(after[i].attribute, textAttribute(foreground, background))
                << "row " << row + 1 << " column " << column + 1;
        }
    }
    EXPECT_EQ(foregrounds.size(), 32u);
    EXPECT_EQ(backgrounds.size(), c.randomBackground ? 8u : 1u);
    for (int i = 23 * 80; i < 25 * 80; ++i) EXPECT_EQ(after[i], run.menu[i]) << "cell " << i;
    EXPECT_EQ(run.machine.display.foreground(), 7);
    EXPECT_EQ(run.machine.display.background(), 0);
}

TEST_P(MenuDiscoloration, WaitsForAKeyAtTheEnd) {
    MenuRun run(GetParam().discolorMode, "");
    try {
        menuDiscolorationEffect(run.program);
        FAIL() << "the effect did not wait for a key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status(), 3);  // the script ran out while the effect waited
    }
}

INSTANTIATE_TEST_SUITE_P(Colour, MenuDiscoloration,
                         ::testing::Values(DiscolorCase{"ForegroundOnly19", 0, false},
                                           DiscolorCase{"Total20", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kaleidra::testing
