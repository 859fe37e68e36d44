// Inputs at the edges of what a user or a script may give: entries out of
// range or beyond the line limit, scripts of megabytes, key files that cannot
// be read and output folders that do not exist. Each has a defined outcome.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/command_line.h"
#include "app/run.h"
#include "hosts/front_ends.h"
#include "support/harness.h"
#include "support/scratch_folder.h"
#include "support/signalled_run.h"

namespace kaleidra::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMenuPrompt = "Enter number of effect(00 to quit):";

// A folder of its own for each test, removed afterwards.
class OddInputs : public ScratchFolderTest {
protected:
    static CommandResult run(std::vector<std::string> arguments) {
        return runHeadlessCommand(std::move(arguments));
    }
};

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
        {"--keys", "00{Enter}y", "--record", file + ".gif"},
        {"--keys", "{idle}{record " + file + ".gif}00{Enter}y"},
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

// An output onto the key file would replace the script it plays: it is
// refused before the run, whatever name reaches the file, and the file is
// left as it was.
TEST_F(OddInputs, AnOutputOntoTheKeyFileIsRefusedBeforeTheRun) {
    const std::string keys = path("demo.keys"), link = path("link-to-keys");
    const std::string script = "{idle}00{Enter}y";
    std::ofstream(keys) << script;
    fs::create_symlink(keys, link);
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--text-dump", keys}, "cannot write text dump " + keys},
        {{"--record", keys}, "cannot write recording " + keys},
        {{"--screenshot", link}, "cannot write screenshot " + link},
        {{"--text-dump", path("./demo.keys")}, "cannot write text dump " + path("./demo.keys")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments = {"--keys-file", keys};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "kaleidra: " + c.message + ": it is the key file\n");
        EXPECT_EQ(readFile(keys), script);
    }
    // Another file of the same text is no obstacle.
    std::ofstream(path("copy.keys")) << script;
    EXPECT_EQ(run({"--keys-file", keys, "--text-dump", path("copy.keys")}).status, 0);
}

// A key file that never ends is refused once it passes the limit, with a
// message, instead of taking all memory.
TEST_F(OddInputs, AnEndlessKeyFileIsRefusedAtItsLimit) {
    const CommandResult result = run({"--keys-file", "/dev/zero"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "kaleidra: cannot read key script /dev/zero: longer than 256 MB, the most a key "
              "script may be\n");
}

// Outputs the run could not write are refused before it: an empty name, and
// standard output while the terminal front end draws on it.
TEST_F(OddInputs, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
        bool needsTerminal;
    } cases[] = {
        {{"--keys", "00{Enter}y", "--text-dump", ""},
         "cannot write text dump : no file name",
         false},
        {{"--frontend", "terminal", "--text-dump", "-"},
         "cannot write text dump to standard output: the terminal front end draws on it",
         true},
        {{"--frontend", "terminal", "--keys", "{shot -}"},
         "cannot write screenshot to standard output: the terminal front end draws on it",
         true},
        {{"--frontend", "terminal", "--record", "/dev/stdout"},
         "cannot write recording to standard output: the terminal front end draws on it",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.needsTerminal && !findFrontEnd("terminal")->built()) continue;
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, std::string("kaleidra: ") + c.message + "\n");
    }
}

// Option values out of range or of the wrong form are refused with the value
// shown, and control characters in it never reach the terminal raw.
TEST(CommandLine, RefusesValuesOutsideTheirForms) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {{"--clock", "-1:00:00"}, "--clock takes a time of day HH:MM:SS[.ff], not \"-1:00:00\""},
        {{"--clock", "00:-1:00"}, "not \"00:-1:00\""},
        {{"--clock", "23:59:59e-1"}, "not \"23:59:59e-1\""},
        {{"--clock", "1:00:00"}, "not \"1:00:00\""},
        {{"--clock", "10:00:00."}, "not \"10:00:00.\""},
        {{"--clock", "10:00:00.+5"}, "not \"10:00:00.+5\""},
        {{"--clock", "24:00:00"}, "not \"24:00:00\""},
        {{"--clock", "23:59:59.99"}, nullptr},
        {{"--clock", "00:00:00"}, nullptr},
        {{"--speed", "0.001"}, "--speed takes a number from 0.01 to 10000, or max"},
        {{"--speed", "1e-300"}, "--speed takes a number from 0.01 to 10000, or max"},
        {{"--speed", "10001"}, "--speed takes a number from 0.01 to 10000, or max"},
        {{"--speed", "0.01"}, nullptr},
        {{"--speed", "10000"}, nullptr},
        {{"--linger", "3601"}, "--linger takes seconds from 0 to 3600"},
        {{"--linger", "1e300"}, "--linger takes seconds from 0 to 3600"},
        {{"--linger", "3600"}, nullptr},
        {{"--graphics", "sixels"},
         "--graphics takes auto, symbols, sixel or kitty, not \"sixels\""},
        {{"--graphics", "kitty"}, nullptr},
        {{"--frontend", "windows"}, "--frontend takes auto, window, terminal, headless or web"},
        {{"--adapter", "v\x1b]0;owned\x07ga"}, "not \"v\\x1B]0;owned\\x07ga\""},
        {{"--bad\xff\x9b"}, "unknown option \"--bad\\xFF\\x9B\""},
        {{"12"}, "unexpected argument \"12\""},
        {{"--seed", "7", "menu"}, "unexpected argument \"menu\""},
        {{"-"}, "unexpected argument \"-\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--speed=\xc2\x9b"
          "2J"},
         "not \"\\xC2\\x9B"
         "2J\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const Result<Options> parsed = parseCommandLine(c.arguments);
        if (c.message == nullptr) {
            EXPECT_TRUE(parsed) << parsed.error().message;
            continue;
        }
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.message), std::string::npos)
            << parsed.error().message;
    }
}

// --seed -0 is --seed 0: the same random pictures, which another seed does
// not give.
TEST_F(OddInputs, SeedMinusZeroSeedsAsZero) {
    const auto picture = [this](const std::string& seed) {
        const std::string shot = path("seed" + seed + ".png");
        const CommandResult result =
            run({"--seed", seed, "--screenshot", shot, "--keys", "{idle}02{Enter}"});
        EXPECT_EQ(result.status, 3) << result.err;
        return readFile(shot);
    };
    const std::string zero = picture("0");
    EXPECT_TRUE(zero.starts_with("\x89PNG"));
    EXPECT_EQ(picture("-0"), zero);
    EXPECT_NE(picture("1"), zero);
}

// A key script's fault quotes it escaped, as the options' values are.
TEST_F(OddInputs, KeyScriptFaultsAreEchoedEscaped) {
    for (const auto& [script, echo] : {std::pair{"{Shift+ab\xc2\x9b"
                                                 "2J}",
                                                 "\"ab\\xC2\\x9B"
                                                 "2J\""},
                                       std::pair{"{\xff\xfe}", "\"\\xFF\\xFE\""}}) {
        const CommandResult result = run({"--keys", script});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(std::string("unknown key name ") + echo), std::string::npos)
            << result.err;
    }
}

// A stream that takes nothing, as /dev/full does.
class FullBuffer : public std::streambuf {
protected:
    int overflow(int) override { return traits_type::eof(); }
};

TEST(CommandLine, AFailedWriteOfTheHelpOrVersionIsAFailure) {
    for (const char* option : {"--help", "--version", "--list-effects"}) {
        SCOPED_TRACE(option);
        FullBuffer full;
        std::ostream out(&full);
        std::ostringstream err;
        EXPECT_EQ(runKaleidra({option}, out, err), 1);
        EXPECT_TRUE(err.str().starts_with("kaleidra: cannot write to standard output"))
            << err.str();
    }
}

// The headless binary run with a limit on its address space, under a shell.
int runLimited(const std::string& arguments, long kilobytes, std::string& err) {
    const std::string errFile =
        fs::temp_directory_path() / ("kaleidra-limited-" + std::to_string(getpid()) + ".err");
    const std::string command = "ulimit -v " + std::to_string(kilobytes) + "; exec " +
                                KALEIDRA_BINARY + " --frontend headless " + arguments + " 2>" +
                                errFile;
    const int status = std::system(command.c_str());
    err = readFile(errFile);
    fs::remove(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A key file of 100 MB costs a few bytes a key: the run fits in 600 MB of
// address space. Where even reading it cannot fit, the run ends with status
// 1 and says so. The sanitizers reserve address space of their own, so the
// limit means nothing under them.
TEST_F(OddInputs, AKeyFileOf100MegabytesFitsIn600MegabytesOrSaysItDoesNot) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
#endif
    const std::string keys = path("huge.keys");
    {
        std::ofstream file(keys, std::ios::binary);
        file << "{idle}00{Enter}y";
        const std::string block(1 << 20, 'z');
        for (int i = 0; i < 100; ++i) file << block;
    }
    std::string err;
    EXPECT_EQ(runLimited("--keys-file " + keys, 600 * 1024, err), 0) << err;
    EXPECT_EQ(runLimited("--keys-file " + keys, 150 * 1024, err), 1);
    EXPECT_EQ(err, "kaleidra: out of memory\n");
}

bool isGif(const std::string& bytes) { return bytes.starts_with("GIF89a") && bytes.ends_with(";"); }

// No temporary file of an output is left in the folder.
std::string leftover(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp.") != std::string::npos) return name;
    }
    return "";
}

// Every signal whose default action ends the process ends a headless run
// through its normal end: the outputs are written, the recording whole, no
// temporary file left, then the process ends by the signal. The run is held
// on a FIFO output (the gate), which the signal alone must end: nobody ever
// reads it. A signal the program was started with ignored (as by nohup)
// stays ignored: that run goes on past the gate and ends by itself.
TEST_F(OddInputs, EveryEndingSignalEndsAHeadlessRunWithItsOutputsWritten) {
    struct Case {
        int number;
        bool ignoredAtStart = false;
    };
    std::vector<Case> cases;
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                             SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR}) {
        cases.push_back({number});
    }
    cases.push_back({SIGRTMIN});
    cases.push_back({SIGRTMAX});
    cases.push_back({SIGHUP, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.number)) +
                     (c.ignoredAtStart ? ", ignored at start" : ""));
        const std::string dump = path("end.txt"), shot = path("end.png"), gif = path("a.gif");
        SignalledRun run(folder_);
        ASSERT_TRUE(
            run.start({"--frontend", "headless", "--linger", "3600", "--record", gif, "--text-dump",
                       dump, "--screenshot", shot, "--keys", "12{Enter}{wait 1}" + run.holdItems()},
                      {c.ignoredAtStart ? std::vector{c.number} : std::vector<int>{}}));
        const std::optional<std::string> ready = run.readReady();
        ASSERT_TRUE(ready) << "the run never reached its gate";
        EXPECT_NE(ready->find("\n--\n"), std::string::npos);
        run.signal(c.number);
        if (c.ignoredAtStart) {
            EXPECT_TRUE(run.releaseGate());
        }
        const std::optional<int> status = run.waitForEnd();
        ASSERT_TRUE(status) << "the run did not end";
        if (c.ignoredAtStart) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << *status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.number) << *status;
            EXPECT_NE(run.err().find("cannot write text dump " + run.gate()), std::string::npos)
                << run.err();
        }
        EXPECT_NE(readFile(dump).find("\n--\n"), std::string::npos);
        EXPECT_TRUE(readFile(shot).starts_with("\x89PNG"));
        EXPECT_TRUE(isGif(readFile(gif)));
        EXPECT_EQ(leftover(folder_), "");
        for (const std::string& name : {dump, shot, gif}) fs::remove(name);
    }
}

// An output at the end that waits for a reader who never comes (a FIFO)
// holds the run only until one signal says to end: the other outputs are
// written and the process ends by the signal.
TEST_F(OddInputs, OneSignalEndsARunWaitingOnAnOutputAtItsEnd) {
    SignalledRun run(folder_);
    ASSERT_TRUE(run.start({"--frontend", "headless", "--text-dump", path("end.txt"), "--screenshot",
                           run.gate(), "--keys", "{idle}{text " + run.ready() + "}00{Enter}y"}));
    ASSERT_TRUE(run.readReady()) << "the run never reached the menu";
    run.signal(SIGTERM);
    const std::optional<int> status = run.waitForEnd();
    ASSERT_TRUE(status) << "one SIGTERM did not end the run";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    EXPECT_NE(readFile(path("end.txt")).find("\n--\n"), std::string::npos);
    EXPECT_NE(run.err().find("cannot write screenshot " + run.gate() + ": given up"),
              std::string::npos)
        << run.err();
}

// A limit on the size of files (`ulimit -f`) that the recording passes
// costs the recording, not the run: the run goes on to its end, says what
// was lost, and leaves nothing behind.
TEST_F(OddInputs, AFileSizeLimitCostsTheRecordingNotTheRun) {
    SignalledRun run(folder_);
    SpawnSettings limited;
    limited.fileSizeLimitBytes = 100 * 1024;
    ASSERT_TRUE(run.start({"--frontend", "headless", "--speed", "0.01", "--linger", "3600",
                           "--record", path("a.gif"), "--keys", "16{Enter}"},
                          limited));
    const std::optional<int> status = run.waitForEnd();
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << *status;
    EXPECT_NE(
        run.err().find("kaleidra: cannot write recording " + path("a.gif") + ": File too large\n"),
        std::string::npos)
        << run.err();
    EXPECT_FALSE(fs::exists(path("a.gif")));
    EXPECT_EQ(leftover(folder_), "");
}

}  // namespace
}  // namespace kaleidra::testing
