// Inputs at the edges of what a user or a script may give: entries out of
// range or beyond the line limit, scripts of megabytes, key files that cannot
// be read and output folders that do not exist. Each has a defined outcome.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run.h"
#include "support/harness.h"

namespace kaleidra::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMenuPrompt = "Enter number of effect(00 to quit):";

// A folder of its own for each test, removed afterwards.
class OddInputs : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("kaleidra-odd-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    struct CommandResult {
        int status;
        std::string out, err;
    };
    static CommandResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"--frontend", "headless", "--seed", "1", "--clock", "10:00:00"});
        std::ostringstream out, err;
        const int status = runKaleidra(arguments, out, err);
        return {status, out.str(), err.str()};
    }

    fs::path folder_;
};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

long countOf(const FrameCopy& frame, char wanted) {
    long n = 0;
    for (const TextCell& cell : frame.cells) n += cell.code == static_cast<std::uint8_t>(wanted);
    return n;
}

// The menu at its prompt, first drawn and drawn again after a short entry.
const FrameCopy& firstMenu() {
    static const FrameCopy menu = runHeadless({"{idle}{text menu}"}).capture("menu");
    return menu;
}
const FrameCopy& redrawnMenu() {
    static const FrameCopy menu =
        runHeadless({"{idle}0{Enter}{idle}n{idle}{text again}"}).capture("again");
    return menu;
}

void expectSameScreen(const FrameCopy& actual, const FrameCopy& expected) {
    EXPECT_EQ(actual.textDump(), expected.textDump());
    EXPECT_EQ(actual.cursorRow, expected.cursorRow);
    EXPECT_EQ(actual.cursorColumn, expected.cursorColumn);
}

// The characters of a screen, without their attributes.
std::string screenText(const FrameCopy& frame) {
    const std::string dump = frame.textDump();
    return dump.substr(0, dump.find("\n--\n"));
}

// Entries an effect asks for, on every adapter: only the explosion's
// out-of-range sizes fail; every other answer draws and reaches the final
// wait for a key.
TEST(OddEntries, EndAsDefinedOnEveryAdapter) {
    struct Case {
        const char* effect;
        const char* typed;
        const char* failure;  // nullptr: the effect finishes and waits
    };
    const Case cases[] = {
        {"21", "-1", "Illegal function call"},
        {"21", "40000", "Overflow"},
        {"23", "1000", nullptr},  // more booms than the table holds
        {"06", "0", nullptr},
        {"06", "abc", nullptr},
        {"06", "1e-40", nullptr},
        {"06", "1e39", nullptr},
        {"06", "900000", nullptr},  // a step too small to move the angle for long
    };
    for (const Adapter adapter : {Adapter::Vga, Adapter::Ega, Adapter::Cga}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.effect) + " " + c.typed + " on adapter " +
                         std::to_string(static_cast<int>(adapter)));
            RunSetup setup(std::string(c.effect) + "{Enter}{idle}" + c.typed +
                           "{Enter}{idle}{text end}");
            setup.adapter = adapter;
            const RunResult result = runHeadless(setup);
            if (c.failure) {
                EXPECT_EQ(result.status, 1);
                EXPECT_TRUE(result.failed);
                EXPECT_EQ(result.message, c.failure);
                EXPECT_NE(result.last.textDump().find(c.failure), std::string::npos);
            } else {
                EXPECT_EQ(result.status, 3) << result.message;
                EXPECT_FALSE(result.failed) << result.message;
                EXPECT_FALSE(result.capture("end").isText);
            }
        }
    }
}

// Entries that wrap over the last rows, and scroll the menu once they pass
// the bottom, are kept to the line limit; the menu drawn after them is the
// menu, cell for cell, with the cursor where it belongs.
TEST(MenuPromptEntries, LongEntriesLeaveTheNextMenuIntact) {
    for (const std::size_t length : {80u, 160u, 205u, 255u, 400u}) {
        SCOPED_TRACE(length);
        // Text that reads as 0 asks whether to quit; n draws the menu again.
        // No z stands in the menu, so the count of z is the echo.
        const RunResult result = runHeadless(
            {"{idle}" + std::string(length, 'z') + "{Enter}{idle}{text ask}n{idle}{text again}"});
        EXPECT_EQ(countOf(result.capture("ask"), 'z'),
                  static_cast<long>(std::min<std::size_t>(length, 255)));
        EXPECT_NE(result.capture("ask").textDump().find("Are you sure?"), std::string::npos);
        expectSameScreen(result.capture("again"), redrawnMenu());
    }
}

// Erasing a long entry that wrapped onto the rows below takes back every
// echoed character, so the screen is the fresh prompt again.
TEST(MenuPromptEntries, ErasingAWrappedEntryRestoresThePrompt) {
    std::string backspaces;
    for (int i = 0; i < 200; ++i) backspaces += "{Backspace}";
    // An Esc with a shift state passes the trap and clears the entry.
    for (const std::string& erase : {backspaces, std::string("{Shift+Esc}")}) {
        SCOPED_TRACE(erase.substr(0, 11));
        const RunResult result =
            runHeadless({"{idle}" + std::string(200, '7') + erase + "{idle}{text erased}"});
        // The blanks put back are in the colours now in force, as on the PC.
        const FrameCopy& erased = result.capture("erased");
        EXPECT_EQ(screenText(erased), screenText(firstMenu()));
        EXPECT_EQ(erased.cursorRow, firstMenu().cursorRow);
        EXPECT_EQ(erased.cursorColumn, firstMenu().cursorColumn);
    }
}

// Megabytes of keys from a key file: all read, the entry capped, the run
// ends where the script says.
TEST_F(OddInputs, AKeyFileOfMegabytesRunsToItsEnd) {
    const std::string keys = path("big.keys");
    {
        std::ofstream file(keys, std::ios::binary);
        file << "{idle}" << std::string(3 << 20, 'z') << "{Enter}{idle}n{idle}{text "
             << path("again.txt") << "}00{Enter}y";
    }
    ASSERT_GT(fs::file_size(keys), 3u << 20);
    const CommandResult result = run({"--keys-file", keys});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(path("again.txt")), redrawnMenu().textDump());
}

TEST_F(OddInputs, AKeyFileThatCannotBeReadIsACommandLineErrorNamingIt) {
    fs::create_directories(path("a-folder"));
    for (const std::string& keys : {path("missing.keys"), path("a-folder")}) {
        SCOPED_TRACE(keys);
        const CommandResult result = run({"--keys-file", keys});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("cannot read key script " + keys), std::string::npos)
            << result.err;
    }
}

// An output into a folder that does not exist is refused before the run
// starts, so no file, partial or whole, is left anywhere.
TEST_F(OddInputs, OutputsIntoAMissingFolderAreRefusedBeforeTheRun) {
    const std::string missing = path("missing");
    const std::string file = missing + "/out";
    const std::vector<std::vector<std::string>> commands = {
        {"--keys", "00{Enter}y", "--screenshot", file + ".png"},
        {"--keys", "00{Enter}y", "--text-dump", file + ".txt"},
        {"--keys", "{idle}{shot " + file + ".png}00{Enter}y"},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.back());
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("folder " + missing + " does not exist"), std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_TRUE(fs::is_empty(folder_));
    }
}

}  // namespace
}  // namespace kaleidra::testing
