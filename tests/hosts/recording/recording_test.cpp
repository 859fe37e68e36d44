// Recordings made by the whole program, headless, read back with giflib and
// held against the program's own screenshots of the same virtual moments:
// what every frame shows, when it starts, how long the recording lasts,
// and that the file is whole however the run ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "capture/gif_recorder.h"
#include "machine/adapter/palette.h"
#include "support/gif_playback.h"
#include "support/images.h"
#include "support/scratch_folder.h"
#include "support/signalled_run.h"

extern char** environ;

namespace kaleidra::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// A text dump read back: the characters and attributes of every cell.
struct TextDump {
    std::vector<std::string> rows;             // characters, as UTF-8
    std::vector<std::vector<int>> attributes;  // per row, per column
    bool blinks(int row, int column) const { return (attributes[row][column] & 0x80) != 0; }
};

TextDump readTextDump(const std::string& path) {
    TextDump dump;
    std::istringstream lines(readFile(path));
    bool attributes = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "--") {
            attributes = true;
        } else if (attributes) {
            std::vector<int> row;
            std::istringstream values(line);
            for (std::string hex; values >> hex;) row.push_back(std::stoi(hex, nullptr, 16));
            dump.attributes.push_back(row);
        } else {
            dump.rows.push_back(line);
        }
    }
    return dump;
}

// The picture scaled to width x height by nearest pixels, as a recording
// scales a screen of another size to its canvas.
Image scaled(const Image& image, int width, int height) {
    if (image.width == width && image.height == height) return image;
    Image out{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.pixels.push_back(image.at(x * image.width / width, y * image.height / height));
        }
    }
    return out;
}

// The menu's prompt and the cursor after what was typed at it.
std::optional<std::pair<int, int>> promptCursor(const TextDump& dump) {
    constexpr std::string_view kPrompt = "Enter number of effect(00 to quit):";
    for (int row = 0; row < static_cast<int>(dump.rows.size()); ++row) {
        const std::string& text = dump.rows[row];
        if (text.rfind(kPrompt, 0) != 0) continue;
        const std::size_t end = text.find_last_not_of(' ');
        return std::pair<int, int>{row, static_cast<int>(end + 1)};
    }
    return std::nullopt;
}

void paintCell(Image& image, int row, int column, Rgb colour, int firstLine) {
    for (int line = firstLine; line < kCellHeight; ++line) {
        for (int dot = 0; dot < kCellWidth; ++dot) {
            image.pixels[static_cast<std::size_t>(row * kCellHeight + line) * image.width +
                         column * kCellWidth + dot] = pixelWord(colour);
        }
    }
}

// What a text screen looks like in each blink phase, from its screenshot
// (always lit, no cursor) and its text dump: lit, the cursor underlines its
// cell in the cell's colour; dark, blinking cells show only their
// background and the cursor is off.
Image textInPhase(const Image& shot, const TextDump& dump, bool lit) {
    Image image = shot;
    for (int row = 0; row < static_cast<int>(dump.attributes.size()); ++row) {
        for (int column = 0; column < static_cast<int>(dump.attributes[row].size()); ++column) {
            const int attribute = dump.attributes[row][column];
            if (!lit && dump.blinks(row, column)) {
                paintCell(image, row, column, toRgb(standardDacColour((attribute >> 4) & 7)), 0);
            }
        }
    }
    if (const auto cursor = promptCursor(dump); lit && cursor) {
        const int attribute = dump.attributes[cursor->first][cursor->second];
        paintCell(image, cursor->first, cursor->second, toRgb(standardDacColour(attribute & 15)),
                  14);
    }
    return image;
}

class RecordingTest : public ScratchFolderTest {
protected:
    static CommandResult run(std::vector<std::string> arguments) {
        return runHeadlessCommand(std::move(arguments));
    }

    // A script that records from where `before` leaves it for `spanCs`
    // hundredths and takes a screenshot and a text dump at every one.
    std::string everyHundredth(const std::string& before, int spanCs) const {
        std::string script = before + "{record " + path("g.gif") + "}";
        for (int cs = 0; cs <= spanCs; ++cs) {
            if (cs > 0) script += "{wait 0.01}";
            script += "{shot " + shot(cs) + "}{text " + dump(cs) + "}";
        }
        return script + "{stop}";
    }
    std::string shot(int cs) const {
        return path(std::string("s").append(std::to_string(cs)) + ".png");
    }
    std::string dump(int cs) const {
        return path(std::string("s").append(std::to_string(cs)) + ".txt");
    }
};

// Every frame shows the screenshot of its first moment, and every
// screenshot taken the shortest frame's time or more into a frame shows that
// frame: the recording loses no change that lasted, and adds none. The last
// of that time belongs to the end, which shows the screen as it was left.
TEST_F(RecordingTest, EveryFrameIsTheScreenshotOfItsMoment) {
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string before;
        int spanCs;
        std::optional<double> startS;  // the recording's start on the time line, where known
    } cases[] = {
        {"the galaxy drawn on VGA",
         {"--adapter", "vga", "--speed", "1"},
         "{idle}12{Enter}",
         120,
         std::nullopt},
        {"the galaxy drawn on CGA",
         {"--adapter", "cga", "--speed", "1"},
         "{idle}12{Enter}",
         120,
         std::nullopt},
        {"from the menu's colours into the VGA sweep's 256",
         {"--speed", "1", "--linger", "5"},
         "{idle}16{Enter}",
         120,
         std::nullopt},
        {"the menu with its blink and cursor", {"--speed", "max"}, "{idle}", 110, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(),
                         {"--record-native", "--keys", everyHundredth(c.before, c.spanCs)});
        const CommandResult result = run(arguments);
        ASSERT_TRUE(result.status == 0 || result.status == 3) << result.err;

        const GifPlayback gif = playGif(path("g.gif"));
        ASSERT_EQ(gif.error, "");
        ASSERT_FALSE(gif.frames.empty());
        EXPECT_TRUE(gif.loops);
        EXPECT_EQ(gif.totalCs(), c.spanCs) << "the recording's length on the time line";
        const Image first = readPngImage(shot(0));
        EXPECT_EQ(gif.width, first.width);
        EXPECT_EQ(gif.height, first.height);

        // The screenshot at `cs` as the recording shows it: at its size, and
        // text in the blink phase the frame shows, which is recorded.
        std::vector<int> litAt;
        const auto expectedAt = [&](int cs, const Image& shown) {
            Image screenshot = readPngImage(shot(cs));
            const bool text = screenshot.width == 720;
            screenshot = scaled(screenshot, gif.width, gif.height);
            if (!text) return screenshot;
            const TextDump screen = readTextDump(dump(cs));
            const Image lit = textInPhase(screenshot, screen, true);
            if (sameImage(shown, lit)) {
                litAt.push_back(cs);
                return lit;
            }
            return textInPhase(screenshot, screen, false);
        };

        int compared = 0, mismatched = 0;
        std::string firstMismatch;
        const GifPlayback::Shown& last = gif.frames.back();
        for (int cs = 0; cs < c.spanCs - kMinDelayCs; ++cs) {
            const GifPlayback::Shown* frame = gif.at(cs);
            ASSERT_NE(frame, nullptr) << cs;
            if (cs != frame->startCs && cs < frame->startCs + kMinDelayCs) continue;
            if (frame == &last && cs >= frame->startCs + kMinDelayCs) continue;
            ++compared;
            if (const auto same = sameImage(frame->picture, expectedAt(cs, frame->picture));
                !same && mismatched++ == 0) {
                firstMismatch = "at " + std::to_string(cs) + " (frame from " +
                                std::to_string(frame->startCs) + "): " + same.message();
            }
        }
        EXPECT_EQ(mismatched, 0) << "of " << compared << ", first " << firstMismatch;
        EXPECT_GT(compared, c.spanCs / (2 * kMinDelayCs));
        EXPECT_TRUE(sameImage(last.picture, expectedAt(last.startCs, last.picture)) ||
                    sameImage(last.picture, expectedAt(c.spanCs, last.picture)))
            << "the last frame is neither its moment's screen nor the screen at the end";
        for (std::size_t i = 0; i < gif.frames.size(); ++i) {
            EXPECT_GE(gif.frames[i].delayCs, kMinDelayCs) << "frame " << i;
        }
        if (c.startS) {
            // The menu blinks on the host's half-second beat.
            int turns = 0;
            for (int cs = 0; cs < c.spanCs - kMinDelayCs; ++cs) {
                const GifPlayback::Shown* frame = gif.at(cs);
                if (cs != frame->startCs) continue;
                const bool lit = std::find(litAt.begin(), litAt.end(), cs) != litAt.end();
                const double timeS = *c.startS + cs / 100.0 + 1e-9;
                EXPECT_EQ(lit, std::fmod(std::floor(timeS / 0.25), 2.0) == 0.0) << cs;
                turns += cs > 0;
            }
            EXPECT_GE(turns, 3) << "the menu did not blink";
        }
    }
}

// A whole run at 4:3 and at its own size: the same frames at the same
// moments, every pixel of the 4:3 one the native pixel under it.
TEST_F(RecordingTest, TheWholeRunAt4To3IsTheNativeRecordingByNearestPixels) {
    const std::vector<std::string> common = {"--speed", "1", "--keys",
                                             "{idle}12{Enter}{wait 1}{idle}00{Enter}y"};
    std::vector<std::string> wide = common, native = common;
    wide.insert(wide.end(), {"--record", path("wide.gif")});
    native.insert(native.end(), {"--record", path("native.gif"), "--record-native"});
    ASSERT_EQ(run(wide).status, 0);
    ASSERT_EQ(run(native).status, 0);
    const GifPlayback w = playGif(path("wide.gif"));
    const GifPlayback n = playGif(path("native.gif"));
    ASSERT_EQ(w.error, "");
    ASSERT_EQ(n.error, "");
    EXPECT_EQ(w.width, 720);
    EXPECT_EQ(w.height, 540);
    EXPECT_EQ(n.width, 720);
    EXPECT_EQ(n.height, 400);
    ASSERT_EQ(w.frames.size(), n.frames.size());
    ASSERT_GT(w.frames.size(), 50u);
    for (std::size_t i = 0; i < w.frames.size(); ++i) {
        ASSERT_EQ(w.frames[i].startCs, n.frames[i].startCs) << i;
        ASSERT_TRUE(sameImage(w.frames[i].picture, scaled(n.frames[i].picture, 720, 540))) << i;
    }
}

// Parts of a run: each {record} to its {stop}, or to the next {record}, or
// to the end of the run, lasting just that long on the time line and
// starting on the screen of its first moment, at that screen's 4:3 size.
TEST_F(RecordingTest, ScriptPartsLastFromTheirRecordToTheirEnd) {
    const auto part = [&](const std::string& name) {
        return "{record " + path(name + ".gif") + "}{shot " + path(name + ".png") + "}";
    };
    const CommandResult result =
        run({"--speed", "1", "--keys",
             "{idle}12{Enter}{wait 0.2}" + part("a") + "{wait 0.5}" + part("b") +
                 "{wait 0.37}{stop}{wait 0.4}" + part("c") + "{idle}00{Enter}y"});
    EXPECT_EQ(result.status, 0) << result.err;
    const struct {
        const char* name;
        std::optional<int> totalCs;  // nothing: it ran to the end of the run
    } parts[] = {{"a", 50}, {"b", 37}, {"c", std::nullopt}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.name);
        const GifPlayback gif = playGif(path(std::string(p.name) + ".gif"));
        ASSERT_EQ(gif.error, "");
        ASSERT_FALSE(gif.frames.empty());
        EXPECT_EQ(gif.width, 640);
        EXPECT_EQ(gif.height, 480);
        EXPECT_TRUE(sameImage(gif.frames.front().picture,
                              scaled(readPngImage(path(std::string(p.name) + ".png")), 640, 480)));
        if (p.totalCs) {
            EXPECT_EQ(gif.totalCs(), *p.totalCs);
        }
    }
    // The last part went on past the galaxy into the menu, scaled to its canvas.
    const GifPlayback c = playGif(path("c.gif"));
    EXPECT_GT(c.totalCs(), 50);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "left behind: " << entry.path();
    }
}

// A failure ends the run at once; the recording is whole and ends on the
// failure's message, as the screenshot at the end shows it.
TEST_F(RecordingTest, AFailureLeavesAWholeRecordingEndingOnItsMessage) {
    const CommandResult result =
        run({"--record", path("fail.gif"), "--screenshot", path("end.png"), "--record-native",
             "--keys", "{idle}21{Enter}{idle}-1{Enter}"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Illegal function call"), std::string::npos) << result.err;
    const GifPlayback gif = playGif(path("fail.gif"));
    ASSERT_EQ(gif.error, "");
    ASSERT_FALSE(gif.frames.empty());
    EXPECT_TRUE(sameImage(gif.frames.back().picture,
                          scaled(readPngImage(path("end.png")), gif.width, gif.height)));
}

// SIGTERM ends the run through its normal end, so the recording is whole.
// The run is held on a FIFO capture, which is written in place: a reader of
// the first says the run is recording, the second holds it there.
TEST_F(RecordingTest, SigtermLeavesAWholeRecording) {
    SignalledRun run(folder_.string());
    ASSERT_TRUE(run.start({"--frontend", "headless", "--speed", "1", "--seed", "1", "--record",
                           path("term.gif"), "--keys",
                           "{idle}12{Enter}{wait 0.5}{text " + run.ready() + "}{wait 0.5}{text " +
                               run.gate() + "}{idle}"}));
    ASSERT_TRUE(run.readReady()) << "the run never wrote its first dump";
    run.signal(SIGTERM);
    const std::optional<int> ended = run.waitForEnd();
    ASSERT_TRUE(ended) << "the run did not end after SIGTERM";
    const int status = *ended;
    // The run ends by the signal once its outputs are written.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const GifPlayback gif = playGif(path("term.gif"));
    ASSERT_EQ(gif.error, "");
    EXPECT_GE(gif.totalCs(), 50) << "the recording ends before the first dump";
    EXPECT_GT(gif.frames.size(), 5u);
}

// Recordings of effects 07, 12, 13 and 22 decode to the frames they had when giflib coded them:
// every frame's whole picture, start and delay, as one digest per run (written by the build that
// coded with giflib; a change to what the recorder stores changes it).
TEST_F(RecordingTest, RecordingsDecodeToTheFramesGiflibCodedThem) {
    const struct Case {
        const char* effect;
        const char* speed;
        std::uint64_t digest;
    } cases[] = {
        // At full speed only the picture left: it is drawn between two presents.
        {"07", "max", 0x390b1db8712027caull}, {"07", "1", 0xc6636be61bc3161eull},
        {"12", "1", 0xe516f1dbb380f9e6ull},   {"22", "1", 0xab05ab60eecb954eull},
        {"13", "1", 0x4cf5e536e1b79abaull},  // the palette changes at every tick
    };
    for (const Case& c : cases) {
        const std::string file = path(std::string("e") + c.effect + "-" + c.speed + ".gif");
        ASSERT_EQ(run({"--speed", c.speed, "--record", file, "--keys",
                       std::string("{idle}") + c.effect + "{Enter}{wait 2} {idle}00{Enter}y"})
                      .status,
                  0);
        const GifPlayback played = playGif(file);
        ASSERT_EQ(played.error, "") << c.effect;
        std::uint64_t digest = 14695981039346656037ull;  // FNV-1a over every frame
        const auto mix = [&digest](std::uint64_t value) {
            for (int i = 0; i < 8; ++i)
                digest = (digest ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
        };
        for (const GifPlayback::Shown& shown : played.frames) {
            mix(static_cast<std::uint64_t>(shown.startCs));
            mix(static_cast<std::uint64_t>(shown.delayCs));
            for (const std::uint32_t word : shown.picture.pixels) mix(word);
        }
        EXPECT_EQ(digest, c.digest) << c.effect << " at speed " << c.speed;
    }
}

}  // namespace
}  // namespace kaleidra::testing
