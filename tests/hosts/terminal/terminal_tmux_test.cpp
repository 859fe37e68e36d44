// The real program in a terminal: a private tmux server gives it a pty of
// its own, keys go in with send-keys, and capture-pane shows what a user
// would see, colours included. Each step polls the screen with a bounded
// timeout; nothing depends on how long a step takes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kStepTimeoutS = 15.0;

std::string shellOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t count = 0;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            output.append(buffer.data(), count);
        }
        pclose(pipe);
    }
    return output;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Bytes in the UTF-8 sequence that starts with `lead`.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::vector<std::string> utf8Characters(const std::string& line) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(line[i]));
        characters.push_back(line.substr(i, length));
        i += length;
    }
    return characters;
}

// One cell of the captured pane: its character and its colours, written
// as "r,g,b" for 24-bit colours, "cN" for the 16 standard ones, "d" default.
struct Cell {
    std::string glyph;
    std::string foreground = "d";
    std::string background = "d";
};
using Screen = std::vector<std::vector<Cell>>;

void applySgr(const std::string& parameters, Cell& pen) {
    std::vector<int> numbers;
    std::stringstream stream(parameters);
    for (std::string part; std::getline(stream, part, ';');) {
        numbers.push_back(part.empty() ? 0 : std::stoi(part));
    }
    if (numbers.empty()) numbers.push_back(0);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
            pen.foreground = pen.background = "d";
        } else if (n == 38 || n == 48) {
            std::string& target = n == 38 ? pen.foreground : pen.background;
            if (i + 4 < numbers.size() + 0 && numbers[i + 1] == 2) {
                target = std::to_string(numbers[i + 2]) + "," + std::to_string(numbers[i + 3]) +
                         "," + std::to_string(numbers[i + 4]);
                i += 4;
            } else if (i + 2 < numbers.size() && numbers[i + 1] == 5) {
                target = "c" + std::to_string(numbers[i + 2]);
                i += 2;
            }
        } else if (n >= 30 && n <= 37) {
            pen.foreground = "c" + std::to_string(n - 30);
        } else if (n >= 90 && n <= 97) {
            pen.foreground = "c" + std::to_string(n - 90 + 8);
        } else if (n >= 40 && n <= 47) {
            pen.background = "c" + std::to_string(n - 40);
        } else if (n >= 100 && n <= 107) {
            pen.background = "c" + std::to_string(n - 100 + 8);
        } else if (n == 39) {
            pen.foreground = "d";
        } else if (n == 49) {
            pen.background = "d";
        }
    }
}

// capture-pane -e writes a colour only where it changes, lines included.
Screen parseCapture(const std::string& capture) {
    Screen screen;
    Cell pen;
    for (const std::string& line : splitLines(capture)) {
        std::vector<Cell> row;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
                if (end == std::string::npos) break;
                if (line[end] == 'm') applySgr(line.substr(i + 2, end - i - 2), pen);
                i = end + 1;
                continue;
            }
            const std::size_t length = utf8Length(static_cast<unsigned char>(line[i]));
            Cell cell = pen;
            cell.glyph = line.substr(i, length);
            row.push_back(cell);
            i += length;
        }
        screen.push_back(row);
    }
    return screen;
}

std::string plainText(const Screen& screen) {
    std::string text;
    for (const auto& row : screen) {
        for (const Cell& cell : row) text += cell.glyph;
        text += '\n';
    }
    return text;
}

enum class Depth { Standard16, Palette256, TrueColour };

// The colours of the 16 text attributes, as each colour depth writes them.
std::string expectedColour(int index, Depth depth) {
    static const std::array<const char*, 16> kRgb = {
        "0,0,0",     "0,0,170",     "0,170,0",    "0,170,170",  "170,0,0",   "170,0,170",
        "170,85,0",  "170,170,170", "85,85,85",   "85,85,255",  "85,255,85", "85,255,255",
        "255,85,85", "255,85,255",  "255,255,85", "255,255,255"};
    static const std::array<int, 8> kSgrOrder = {0, 4, 2, 6, 1, 5, 3, 7};
    // The nearest of the cube (16 + 36 r + 6 g + b, levels 0 95 135 175 215
    // 255) and the greys (232 + n, 8 + 10 n): the greys win for the two greys.
    static const std::array<int, 16> kPalette = {16,  19, 34, 37, 124, 127, 130, 248,
                                                 240, 63, 83, 87, 203, 207, 227, 231};
    const auto at = static_cast<std::size_t>(index);
    switch (depth) {
        case Depth::TrueColour:
            return kRgb[at];
        case Depth::Palette256:
            return "c" + std::to_string(kPalette[at]);
        case Depth::Standard16:
            break;
    }
    return "c" + std::to_string(kSgrOrder[at & 7] + (index & 8));
}

// The text dump the headless front end writes of the same screen: rows of
// characters, "--", rows of hex attributes.
struct TextDump {
    std::vector<std::vector<std::string>> characters;
    std::vector<std::vector<int>> attributes;
};

TextDump headlessDump(const std::string& keysBefore) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("kaleidra-dump-" + std::to_string(getpid()) + ".txt");
    const std::string command = std::string(KALEIDRA_BINARY) + " --frontend headless --keys " +
                                quoted(keysBefore + "{idle}{text " + path + "}{Esc}");
    // The run ends when the script is used up; only the dump matters here.
    [[maybe_unused]] const int status = std::system(command.c_str());
    const std::vector<std::string> lines = splitLines(readFile(path));
    std::filesystem::remove(path);
    TextDump dump;
    std::size_t i = 0;
    for (; i < lines.size() && lines[i] != "--"; ++i)
        dump.characters.push_back(utf8Characters(lines[i]));
    for (++i; i < lines.size(); ++i) {
        std::vector<int> row;
        std::istringstream stream(lines[i]);
        for (std::string hex; stream >> hex;) row.push_back(std::stoi(hex, nullptr, 16));
        dump.attributes.push_back(row);
    }
    return dump;
}

// The first difference between the pane and the dump, or "" when they agree
// cell for cell. A blinking character may be in its hidden phase.
std::string compareScreen(const Screen& screen, const TextDump& dump, Depth depth) {
    if (screen.size() < dump.characters.size()) return "too few rows";
    for (std::size_t row = 0; row < dump.characters.size(); ++row) {
        if (screen[row].size() != dump.characters[row].size()) {
            return "row " + std::to_string(row) + " has " + std::to_string(screen[row].size()) +
                   " cells";
        }
        for (std::size_t column = 0; column < dump.characters[row].size(); ++column) {
            const Cell& cell = screen[row][column];
            const int attribute = dump.attributes[row][column];
            const std::string& glyph = dump.characters[row][column];
            const bool blinking = attribute & 0x80;
            const std::string where = " at " + std::to_string(row) + "," + std::to_string(column);
            if (cell.glyph != glyph && !(blinking && cell.glyph == " ")) {
                return "'" + cell.glyph + "' instead of '" + glyph + "'" + where;
            }
            if (cell.background != expectedColour((attribute >> 4) & 7, depth)) {
                return "background " + cell.background + where;
            }
            if (cell.glyph != " " && cell.foreground != expectedColour(attribute & 15, depth)) {
                return "foreground " + cell.foreground + where;
            }
        }
    }
    return "";
}

bool containsText(const Screen& screen, const std::string& text) {
    return plainText(screen).find(text) != std::string::npos;
}

class TmuxTerminal {
public:
    // With `jobControl` the run is a job of an interactive shell, which
    // Ctrl+Z can stop and `fg` continue. With `recordOutput` every byte the
    // program writes to the terminal is kept in file("output").
    TmuxTerminal(const std::string& environment, const std::string& arguments,
                 bool jobControl = false, bool recordOutput = false, int columns = 80,
                 int rows = 25) {
        static int counter = 0;
        socket_ = "kaleidra-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        folder_ = std::filesystem::temp_directory_path() / socket_;
        std::filesystem::create_directories(folder_);
        const std::string f = folder_.string();
        std::ofstream script(folder_ / "run.sh");
        script << "cd " << quoted(f)
               << "\n"
               // The test may first have the pane's output copied (recordOutput).
               << "while [ ! -e go ]; do sleep 0.01; done\n"
               << "stty -g > before\n"
               // A UTF-8 locale whatever the test runner's, unless the case
               // sets another.
               << "env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 env " << environment
               << " sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' " << quoted(KALEIDRA_BINARY) << " "
               << arguments << "\n"
               << "code=$?\n"
               << "stty -g > after\n"
               << "printf 'after the run\\n'\n"
               << "echo $code > status\n"
               // A live pane keeps its screen for the checks after the run.
               << "exec sleep 600\n";
        script.close();
        const std::string run = "sh " + quoted((folder_ / "run.sh").string());
        tmux(
            "start-server \\; set -g status off \\; "
            "new-session -d -x " +
            std::to_string(columns) + " -y " + std::to_string(rows) + " -s k -c " + quoted(f) +
            " " + quoted(jobControl ? "env PS1='$ ' bash --norc --noprofile -i" : run));
        if (recordOutput)
            tmux("pipe-pane -t k " + quoted("cat > " + (folder_ / "output").string()));
        std::ofstream(folder_ / "go").close();
        if (jobControl) tmux("send-keys -t k -l " + quoted(run) + " \\; send-keys -t k Enter");
    }

    ~TmuxTerminal() {
        tmux("kill-server");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string tmux(const std::string& arguments) const {
        return shellOutput("tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
    }

    void send(const std::string& keys) const { tmux("send-keys -t k " + keys); }

    Screen capture() const { return parseCapture(tmux("capture-pane -p -e -N -t k")); }

    // Polls until `done` holds; false after the timeout.
    bool waitFor(const std::function<bool()>& done) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kStepTimeoutS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

    // Waits until the pane shows the dump; on a timeout says what differs.
    ::testing::AssertionResult showsDump(const TextDump& dump, Depth depth) const {
        std::string difference;
        Screen last;
        const bool same = waitFor([&] {
            last = capture();
            difference = compareScreen(last, dump, depth);
            return difference.empty();
        });
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << difference << "\n" << plainText(last);
    }

    std::optional<int> status() const {
        const std::string text = readFile(folder_ / "status");
        if (text.empty()) return std::nullopt;
        return std::stoi(text);
    }
    // Polls until the pane shows `text` somewhere.
    bool waitForText(const std::string& text) const {
        return waitFor([&] { return containsText(capture(), text); });
    }
    // From help's first page: Space shows the second, Space again the menu.
    bool pagesThroughHelpToTheMenu() const {
        send("Space");
        if (!waitForText("HELP PAGE 2")) return false;
        send("Space");
        return waitForText("MAIN MENU");
    }
    bool waitForEnd() const {
        return waitFor([&] { return status().has_value(); });
    }
    std::string file(const char* name) const { return readFile(folder_ / name); }
    int pid() const { return std::stoi(file("pid")); }

    // The terminal as the program found it: main screen, cursor on, modes.
    void expectRestored() const {
        EXPECT_FALSE(file("before").empty());
        EXPECT_EQ(file("before"), file("after"));
        EXPECT_EQ(tmux("display -p -t k '#{alternate_on} #{cursor_flag}'"), "0 1\n");
        // Text written after the run comes in the terminal's default colours.
        const Screen screen = capture();
        bool found = false;
        for (const auto& row : screen) {
            std::string text;
            for (const Cell& cell : row) text += cell.glyph;
            if (text.starts_with("after the run")) {
                found = true;
                EXPECT_EQ(row[0].foreground, "d");
                EXPECT_EQ(row[0].background, "d");
            }
        }
        EXPECT_TRUE(found) << plainText(screen);
    }

private:
    std::string socket_;
    std::filesystem::path folder_;
};

bool tmuxMissing() { return std::system("tmux -V >/dev/null 2>&1") != 0; }

TEST(TerminalTmux, MenuHelpGalaxyAndQuit) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    const TextDump menu = headlessDump("");
    const TextDump help = headlessDump("98{Enter}");
    TmuxTerminal terminal("COLORTERM=truecolor", "--seed 7");

    EXPECT_TRUE(terminal.showsDump(menu, Depth::TrueColour));
    EXPECT_EQ(terminal.tmux("display -p -t k '#{cursor_flag} #{cursor_x},#{cursor_y}'"),
              "1 35,22\n");

    terminal.send("9 8 Enter");
    EXPECT_TRUE(terminal.showsDump(help, Depth::TrueColour));

    ASSERT_TRUE(terminal.pagesThroughHelpToTheMenu());

    // The galaxy: palette 1's cyan, magenta and grey on black, and no other
    // colour anywhere on the screen.
    terminal.send("1 2 Enter");
    const std::vector<std::string> galaxy = {"0,0,0", "0,170,170", "170,0,170", "170,170,170"};
    std::string stray;
    ASSERT_TRUE(terminal.waitFor([&] {
        bool seen[4] = {};
        stray.clear();
        for (const auto& row : terminal.capture()) {
            for (const Cell& cell : row) {
                for (const std::string* colour : {&cell.foreground, &cell.background}) {
                    const auto at = std::find(galaxy.begin(), galaxy.end(), *colour);
                    if (at == galaxy.end())
                        stray = *colour;
                    else
                        seen[at - galaxy.begin()] = true;
                }
            }
        }
        return stray.empty() && seen[1] && seen[2] && seen[3];
    })) << "stray colour "
        << stray << "\n"
        << plainText(terminal.capture());

    ASSERT_TRUE(terminal.waitForText("MAIN MENU"));
    terminal.send("0 0 Enter");
    ASSERT_TRUE(terminal.waitForText("Are you sure?"));
    terminal.send("y");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
    terminal.expectRestored();
}

struct EndingCase {
    const char* name;
    const char* keysOrSignal;  // keys for send-keys, or a signal's name
    bool signal;
    int status;
    const char* term;
    Depth depth;
};

// However the run ends, during an effect that runs until a key, the terminal
// comes back as it was and the outputs asked for are written. The 16- and
// 256-colour outputs are checked on the way.
TEST(TerminalTmux, EveryEndingRestoresTheTerminal) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    const TextDump menu = headlessDump("");
    const EndingCase cases[] = {
        {"SIGTERM", "TERM", true, 128 + 15, "screen", Depth::Standard16},
        {"SIGHUP", "HUP", true, 128 + 1, "tmux-256color", Depth::Palette256},
        {"SIGINT", "INT", true, 128 + 2, "screen", Depth::Standard16},
        {"SIGUSR1", "USR1", true, 128 + 10, "tmux-256color", Depth::Palette256},
        {"SIGUSR2", "USR2", true, 128 + 12, "screen", Depth::Standard16},
        {"SIGALRM", "ALRM", true, 128 + 14, "tmux-256color", Depth::Palette256},
        {"SIGPIPE", "PIPE", true, 128 + 13, "screen", Depth::Standard16},
        {"SIGQUIT", "QUIT", true, 128 + 3, "tmux-256color", Depth::Palette256},
        {"Ctrl+C", "C-c", false, 130, "tmux-256color", Depth::Palette256},
        {"Esc", "Escape", false, 0, "screen", Depth::Standard16},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxTerminal terminal("-u COLORTERM TERM=" + std::string(c.term),
                              "--seed 7 --text-dump end.txt --screenshot end.png");
        ASSERT_TRUE(terminal.showsDump(menu, c.depth));
        terminal.send("1 3 Enter");
        ASSERT_TRUE(
            terminal.waitFor([&] { return !containsText(terminal.capture(), "MAIN MENU"); }));
        if (c.signal) {
            ASSERT_EQ(std::system(("kill -" + std::string(c.keysOrSignal) + " " +
                                   std::to_string(terminal.pid()))
                                      .c_str()),
                      0);
        } else {
            terminal.send(c.keysOrSignal);
        }
        ASSERT_TRUE(terminal.waitForEnd());
        EXPECT_EQ(terminal.status(), c.status);
        terminal.expectRestored();
        // The effect's screen: rows of blanks in its graphics mode.
        const std::string dump = terminal.file("end.txt");
        const std::string firstRow = dump.substr(0, dump.find('\n'));
        EXPECT_EQ(firstRow, std::string(40, ' '));
        EXPECT_TRUE(terminal.file("end.png").starts_with("\x89PNG"));
    }
}

// Ctrl+Z stops the program the way terminal programs stop: the terminal
// given back as it was, the job stopped; `fg` gives back a working program,
// its screen drawn anew.
TEST(TerminalTmux, CtrlZSuspendsAndFgResumes) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    const TextDump menu = headlessDump("");
    const TextDump help = headlessDump("98{Enter}");
    TmuxTerminal terminal("COLORTERM=truecolor", "--seed 7", true);
    ASSERT_TRUE(terminal.showsDump(menu, Depth::TrueColour));

    terminal.send("C-z");
    ASSERT_TRUE(terminal.waitForText("Stopped")) << plainText(terminal.capture());
    EXPECT_EQ(terminal.tmux("display -p -t k '#{alternate_on} #{cursor_flag}'"), "0 1\n");
    terminal.send("'stty -g > suspended' Enter");
    ASSERT_TRUE(terminal.waitFor([&] { return !terminal.file("suspended").empty(); }));
    EXPECT_EQ(terminal.file("suspended"), terminal.file("before"));

    terminal.send("'fg' Enter");
    ASSERT_TRUE(terminal.showsDump(menu, Depth::TrueColour));
    terminal.send("9 8 Enter");
    ASSERT_TRUE(terminal.showsDump(help, Depth::TrueColour));
    ASSERT_TRUE(terminal.pagesThroughHelpToTheMenu());
    terminal.send("0 0 Enter y");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
    terminal.expectRestored();
}

// A key script plays on the terminal's own clock, its captures are written as
// it reaches them, and real keys typed after it still count.
TEST(TerminalTmux, PlaysAKeyScriptWithRealKeysAfterIt) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    const TextDump menu = headlessDump("");
    TmuxTerminal terminal("COLORTERM=truecolor",
                          "--seed 7 --keys '{idle}98{Enter}{idle}{text help.txt}x{idle}x'");
    ASSERT_TRUE(terminal.waitFor([&] { return !terminal.file("help.txt").empty(); }));
    ASSERT_TRUE(terminal.showsDump(menu, Depth::TrueColour));
    terminal.send("0 0 Enter y");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
    EXPECT_NE(terminal.file("help.txt").find("K A L E I D R A - HELP PAGE 1"), std::string::npos);
    terminal.expectRestored();
}

// A prompt printed in a graphics mode reads off the screen in block symbols:
// it is drawn as terminal characters over the picture.
TEST(TerminalTmux, GraphicsPromptReadsInBlockSymbols) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal("KALEIDRA_GRAPHICS=symbols COLORTERM=truecolor", "--seed 7");
    ASSERT_TRUE(terminal.waitForText("MAIN MENU"));
    terminal.send("2 1 Enter");
    ASSERT_TRUE(terminal.waitForText("Size in pixels:")) << plainText(terminal.capture());
    terminal.send("1 0 0 Enter");
    EXPECT_TRUE(terminal.waitForText("Size in pixels:100")) << plainText(terminal.capture());
    terminal.send("Escape");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
}

// Under a locale that is not UTF-8 every byte written is ASCII: the menu's
// lines, the help's frames and the galaxy's picture included; the program
// says so once.
TEST(TerminalTmux, NonUtf8LocaleWritesAsciiOnly) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal("LC_ALL=C KALEIDRA_GRAPHICS=symbols", "--seed 7", false, true);
    ASSERT_TRUE(terminal.waitForText("MAIN MENU"));
    terminal.send("9 8 Enter");
    ASSERT_TRUE(terminal.waitForText("HELP PAGE 1"));
    ASSERT_TRUE(terminal.pagesThroughHelpToTheMenu());
    terminal.send("0 0 Enter y");
    ASSERT_TRUE(terminal.waitForEnd());
    terminal.expectRestored();
    // The galaxy, then the quit, all from the script: no key of the test's
    // can meet the program in a state it did not expect.
    TmuxTerminal galaxy("LC_ALL=C KALEIDRA_GRAPHICS=symbols",
                        "--seed 7 --keys '{idle}12{Enter}{idle}00{Enter}y'", false, true);
    ASSERT_TRUE(galaxy.waitForEnd());
    for (const TmuxTerminal* run : {&terminal, &galaxy}) {
        const std::string output = run->file("output");
        ASSERT_FALSE(output.empty());
        const auto wide = std::find_if(output.begin(), output.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        EXPECT_EQ(wide, output.end())
            << "byte " << (wide - output.begin()) << " of " << output.size() << " is not ASCII";
        std::size_t notes = 0;
        for (std::size_t at = output.find("not UTF-8"); at != std::string::npos;
             at = output.find("not UTF-8", at + 1))
            ++notes;
        EXPECT_EQ(notes, 1u);
    }
}

struct RefusalCase {
    const char* name;
    const char* environment;
    const char* arguments;
    const char* message;
};

// A terminal the front end cannot use ends the run at once with status 2 and
// a message that says why and names the headless front end.
TEST(TerminalTmux, UnusableTerminalIsACommandLineError) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    const RefusalCase cases[] = {
        {"TERM=dumb", "TERM=dumb", "--frontend terminal", "TERM=dumb"},
        {"TERM=dumb, auto", "-u DISPLAY -u WAYLAND_DISPLAY TERM=dumb", "", "TERM=dumb"},
        {"output redirected", "", "--frontend terminal > redirected",
         "standard output is not a terminal"},
        {"input redirected", "", "--frontend terminal < /dev/null",
         "standard input is not a terminal"},
        {"output redirected, auto", "-u DISPLAY -u WAYLAND_DISPLAY", "> redirected",
         "standard output is not a terminal"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxTerminal terminal(c.environment, c.arguments);
        ASSERT_TRUE(terminal.waitForEnd());
        EXPECT_EQ(terminal.status(), 2);
        const std::string screen = plainText(terminal.capture());
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_NE(screen.find("--frontend headless"), std::string::npos) << screen;
    }
}

// Resized during an effect, the terminal shows the picture at its new place
// and nothing of it at the old one.
TEST(TerminalTmux, ResizeLeavesNoPieceOfTheOldPicture) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal("KALEIDRA_GRAPHICS=symbols COLORTERM=truecolor", "--seed 7");
    ASSERT_TRUE(terminal.waitForText("MAIN MENU"));
    terminal.send("1 8 Enter");  // the checkerboard, until a key
    const auto whiteIn = [&](int firstColumn, int endColumn) {
        for (const auto& row : terminal.capture()) {
            for (int column = firstColumn; column < endColumn && column < int(row.size());
                 ++column) {
                const Cell& cell = row[static_cast<std::size_t>(column)];
                if (cell.background == "255,255,255" ||
                    (cell.glyph != " " && cell.foreground == "255,255,255"))
                    return true;
            }
        }
        return false;
    };
    // At 80x25 the picture spans columns 6 to 72.
    ASSERT_TRUE(terminal.waitFor([&] { return whiteIn(6, 16); }));
    terminal.tmux("resize-window -t k -x 100 -y 25");
    // At 100x25 it spans columns 16 to 82: columns 6 to 15 are black again.
    EXPECT_TRUE(terminal.waitFor([&] { return whiteIn(16, 26) && !whiteIn(0, 16); }))
        << plainText(terminal.capture());
    terminal.send("Escape");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
}

// A default 80x24 terminal, or tmux's 80x24 pane in an 80x25 one, runs the
// program: the menu with its prompt row, an effect, and the prompt it asks
// with in a graphics mode.
TEST(TerminalTmux, EightyByTwentyFourRunsTheProgram) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal("KALEIDRA_GRAPHICS=symbols COLORTERM=truecolor", "--seed 7", false, false,
                          80, 24);
    const auto rowWith = [&](const std::string& text) {
        const Screen screen = terminal.capture();
        for (std::size_t row = 0; row < screen.size(); ++row) {
            std::string line;
            for (const Cell& cell : screen[row]) line += cell.glyph;
            if (line.find(text) != std::string::npos) return static_cast<int>(row);
        }
        return -1;
    };
    ASSERT_TRUE(terminal.waitFor([&] { return rowWith("Enter number of effect") >= 0; }))
        << plainText(terminal.capture());
    EXPECT_GE(rowWith("00) Quit"), 0);
    EXPECT_GE(rowWith("99) Randomly chosen effect"), 0);
    // tmux takes a kitty query for a title: none is sent inside it.
    EXPECT_EQ(terminal.tmux("display -p -t k '#{pane_title}'").find("Gi="), std::string::npos);
    // The cursor stands after the prompt, on its row.
    EXPECT_EQ(terminal.tmux("display -p -t k '#{cursor_y}'"),
              std::to_string(rowWith("Enter number of effect")) + "\n");
    terminal.send("2 1 Enter");
    ASSERT_TRUE(terminal.waitFor([&] { return rowWith("Size in pixels:") >= 0; }))
        << plainText(terminal.capture());
    terminal.send("1 0 0 Enter");
    EXPECT_TRUE(terminal.waitFor([&] { return rowWith("Size in pixels:100") >= 0; }))
        << plainText(terminal.capture());
    terminal.send("Escape");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
    terminal.expectRestored();
}

// With DISPLAY naming X display `display`, a run chosen by itself goes to
// the terminal, quits from the menu and writes nothing to standard error.
void expectQuietTerminalRunBeside(const std::string& display) {
    // The system's D-Bus library that SDL loads keeps an allocation to the
    // end, which LeakSanitizer would report as the program's.
    TmuxTerminal terminal("-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:" + display +
                              " COLORTERM=truecolor ASAN_OPTIONS=detect_leaks=0",
                          "--seed 7 2> errors");
    ASSERT_TRUE(terminal.waitForText("MAIN MENU")) << plainText(terminal.capture());
    terminal.send("0 0 Enter y");
    ASSERT_TRUE(terminal.waitForEnd());
    EXPECT_EQ(terminal.status(), 0);
    EXPECT_EQ(terminal.file("errors"), "");
}

// A stale DISPLAY (a tmux started from a desktop, reached later over SSH):
// the program runs in the terminal, and nothing reaches standard error.
TEST(TerminalTmux, StaleDisplayRunsInTheTerminalQuietly) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    expectQuietTerminalRunBeside("99");
}

// A display that passes the window's probe but cannot take its window (an
// 8-bit X server, which no renderer draws on) gives way to the terminal
// when the front end is chosen by itself, as a stale display does.
TEST(TerminalTmux, AWindowThatCannotOpenGivesWayToTheTerminal) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kaleidra-8bit-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string displayFile = (folder / "display").string();
    shellOutput("Xvfb -displayfd 3 -screen 0 640x480x8 -nolisten tcp 3>" + displayFile +
                " >/dev/null 2>&1 & echo $! > " + (folder / "pid").string());
    std::string display;
    for (int i = 0; i < 200 && display.empty(); ++i) {
        std::ifstream(displayFile) >> display;
        if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(display.empty()) << "Xvfb did not start";
    if (!display.empty()) expectQuietTerminalRunBeside(display);
    shellOutput("kill $(cat " + (folder / "pid").string() + ")");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// An output that cannot be written never holds the terminal: a key
// script's {shot} into a FIFO nobody reads is given up on one SIGTERM, or
// on Ctrl+C, which then ends the run as it always does; the terminal comes
// back as it was.
TEST(TerminalTmux, OneSignalOrCtrlCEndsARunWaitingOnAFifo) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        const char* name;
        const char* end;
        bool signal;
        int status;
    } cases[] = {{"SIGTERM", "TERM", true, 128 + 15}, {"Ctrl+C", "C-c", false, 128 + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path fifo =
            std::filesystem::temp_directory_path() /
            ("kaleidra-fifo-" + std::to_string(getpid()) + "-" + c.name);
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        TmuxTerminal terminal(
            "COLORTERM=truecolor",
            "--seed 7 --keys '{idle}{text ready.txt}{shot " + fifo.string() + "}'");
        ASSERT_TRUE(terminal.waitFor([&] { return !terminal.file("ready.txt").empty(); }));
        if (c.signal) {
            ASSERT_EQ(
                std::system(
                    ("kill -" + std::string(c.end) + " " + std::to_string(terminal.pid())).c_str()),
                0);
        } else {
            terminal.send(c.end);
        }
        ASSERT_TRUE(terminal.waitForEnd()) << plainText(terminal.capture());
        EXPECT_EQ(terminal.status(), c.status);
        terminal.expectRestored();
        EXPECT_TRUE(containsText(terminal.capture(), "given up")) << plainText(terminal.capture());
        std::filesystem::remove(fifo);
    }
}

// A recording past the file-size limit (ulimit -f) costs the recording,
// not the run: the run goes on to its end and then says what was lost,
// with the terminal given back first.
TEST(TerminalTmux, AFileSizeLimitCostsTheRecordingNotTheRun) {
    if (tmuxMissing()) GTEST_SKIP() << "tmux is not installed";
    TmuxTerminal terminal(
        "COLORTERM=truecolor sh -c 'ulimit -f 1; exec \"$@\"' limited",
        "--seed 7 --record a.gif --keys '{idle}98{Enter}{idle}x{idle}x{idle}00{Enter}y'");
    ASSERT_TRUE(terminal.waitForEnd()) << plainText(terminal.capture());
    EXPECT_EQ(terminal.status(), 1);
    terminal.expectRestored();
    EXPECT_TRUE(containsText(terminal.capture(), "cannot write recording a.gif: File too large"))
        << plainText(terminal.capture());
    EXPECT_EQ(terminal.file("a.gif"), "");
}

}  // namespace
