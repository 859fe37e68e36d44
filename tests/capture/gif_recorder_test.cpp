// The recorder on screens made up for each case, its files read back with
// giflib: where frames start, what they show, what they store and in which
// colours, and what is left on disk.

#include "capture/gif_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hosts/recording/screen_recordings.h"
#include "machine/adapter/palette.h"
#include "render/blink_phase.h"
#include "render/frame_image.h"
#include "support/gif_playback.h"
#include "support/images.h"
#include "support/scratch_folder.h"

namespace kaleidra::testing {
namespace {

namespace fs = std::filesystem;

std::uint64_t nextVersion() {
    static std::uint64_t version = 0;
    return ++version;
}

// A graphics screen of the given size in indices, with a palette whose
// entries differ from each other. Each has a version of its own, as the
// display bumps it on every change.
struct Screen {
    int width = 8;
    int height = 5;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(40);
    std::array<Rgb, 256> palette = distinctPalette();
    std::uint64_t version = nextVersion();

    static std::array<Rgb, 256> distinctPalette() {
        std::array<Rgb, 256> palette{};
        for (int i = 0; i < 256; ++i) {
            palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 37)};
        }
        return palette;
    }
    static Screen sized(int width, int height) {
        Screen screen;
        screen.width = width;
        screen.height = height;
        screen.pixels.assign(static_cast<std::size_t>(width) * height, 0);
        return screen;
    }
    static Screen filled(std::uint8_t index) {
        Screen screen;
        screen.pixels.assign(screen.pixels.size(), index);
        return screen;
    }
    // A copy to change: a new version.
    Screen copy() const {
        Screen screen = *this;
        screen.version = nextVersion();
        return screen;
    }
    Frame frame() const {
        Frame frame;
        frame.isText = false;
        frame.mode = 13;
        frame.width = width;
        frame.height = height;
        frame.pixels = pixels.data();
        frame.palette = palette;
        frame.version = version;
        return frame;
    }
    Image image() const { return render(frame()); }
};

// A text screen of 80x25 blanks on black, with text where a case puts it.
struct TextScreen {
    std::vector<TextCell> cells = std::vector<TextCell>(80 * 25, TextCell{' ', 0x07});
    bool cursorVisible = false;
    int cursorRow = 0, cursorColumn = 0;

    Frame frame() const {
        Frame frame;
        frame.isText = true;
        frame.textRows = 25;
        frame.textColumns = 80;
        frame.cells = cells.data();
        for (int i = 0; i < 16; ++i) frame.palette[i] = toRgb(standardDacColour(i));
        frame.cursorVisible = cursorVisible;
        frame.cursorRow = cursorRow;
        frame.cursorColumn = cursorColumn;
        return frame;
    }
};

class GifRecorderTest : public ScratchFolderTest {
protected:
    // Records the screens, each from its time on, and ends at `endS`: with
    // the run, or stopped before it.
    GifPlayback record(const std::vector<std::pair<double, Screen>>& shown, double endS,
                       GifShape shape = {true}, bool withTheRun = false) {
        Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(path("out.gif"), shape);
        EXPECT_TRUE(gif);
        if (!gif) return {};
        for (const auto& [timeS, screen] : shown) (*gif)->show(screen.frame(), true, timeS);
        const Status finished = (*gif)->finish(endS, withTheRun);
        EXPECT_TRUE(finished) << (finished ? "" : finished.error().message);
        return playGif(path("out.gif"));
    }
};

TEST(GifCanvasSize, EveryModeGets4To3ByWholeColumnsOrItsOwnSize) {
    const struct {
        int width, height;
        CanvasSize wide, native;
    } cases[] = {
        {320, 200, {640, 480}, {320, 200}}, {640, 200, {640, 480}, {640, 200}},
        {640, 350, {640, 480}, {640, 350}}, {640, 480, {640, 480}, {640, 480}},
        {720, 400, {720, 540}, {720, 400}}, {360, 400, {720, 540}, {360, 400}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gifCanvasSize(c.width, c.height, {false}), c.wide) << c.width << "x" << c.height;
        EXPECT_EQ(gifCanvasSize(c.width, c.height, {true}), c.native) << c.width << "x" << c.height;
    }
}

// Where frames start and what they show: a frame at C shows the screen as
// it was at C hundredths (a screen shown at that moment comes just after
// it), frames are at least kMinDelayCs apart, and the delays add up to the
// recording's length rounded once.
TEST_F(GifRecorderTest, FramesSampleTheScreenOnAGridOfHundredths) {
    const Screen a = Screen::filled(1), b = Screen::filled(2), c = Screen::filled(3),
                 d = Screen::filled(4);
    constexpr int kMin = kMinDelayCs;
    struct Expected {
        int startCs;
        const Screen* screen;
    };
    const struct Case {
        const char* name;
        std::vector<std::pair<double, Screen>> shown;
        double endS;
        std::vector<Expected> frames;
        int totalCs;
        bool withTheRun = false;
    } cases[] = {
        {"thirds of a second: rounding is not carried into the next delay",
         {{0, a}, {0.333, b}, {0.667, c}, {1.0, d}},
         1.5,
         {{0, &a}, {34, &b}, {67, &c}, {101, &d}},
         150},
        {"a burst within the shortest frame shows its last screen once that is over",
         {{0, a}, {0.004, b}, {0.011, c}, {0.013, d}},
         0.1,
         {{0, &a}, {kMin, &d}},
         10},
        {"screens that look the same make one frame",
         {{0, a}, {0.5, a}, {0.75, a}, {1.0, b}},
         2,
         {{0, &a}, {101, &b}},
         200},
        {"a screen shown at a grid point's time is sampled from the next one",
         {{0, a}, {0.25, b}, {0.5, a}},
         1,
         {{0, &a}, {26, &b}, {51, &a}},
         100},
        {"the last screen, too late for the grid, takes the shortest frame at the end",
         {{0, a}, {0.995, b}},
         1,
         {{0, &a}, {100 - kMin, &b}},
         100},
        {"a screen shown as the recording ends still ends it",
         {{0, a}, {0.5, b}, {1.0, c}},
         1,
         {{0, &a}, {51, &b}, {100 - kMin, &c}},
         100},
        {"a frame left too short at the end gives way to the one before",
         {{0, a}, {0.985, b}, {0.9955, c}},
         1,
         {{0, &a}},
         100},
        {"the end of the run shows the screen it left, if need be after the end",
         {{0, a}, {0.99, b}, {1.0, c}},
         1,
         {{0, &a}, {100, &b}, {100 + kMin, &c}},
         100 + 2 * kMin,
         true},
        {"stopped, the same recording lets the last two screens give way",
         {{0, a}, {0.99, b}, {1.0, c}},
         1,
         {{0, &a}},
         100},
        {"a run over in an instant shows the screen it left, after the first",
         {{0, a}, {0, b}},
         0,
         {{0, &a}, {kMin, &b}},
         2 * kMin,
         true},
        {"a recording shorter than a frame lasts one frame", {{3.0, a}}, 3.004, {{0, &a}}, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GifPlayback gif = record(c.shown, c.endS, {true}, c.withTheRun);
        ASSERT_EQ(gif.error, "");
        ASSERT_EQ(gif.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(gif.frames[i].startCs, c.frames[i].startCs) << "frame " << i;
            EXPECT_TRUE(sameImage(gif.frames[i].picture, c.frames[i].screen->image()))
                << "frame " << i;
        }
        EXPECT_EQ(gif.totalCs(), c.totalCs);
        EXPECT_TRUE(gif.loops);
    }
}

TEST_F(GifRecorderTest, AScreenHeldLongerThanAFrameCanSayGoesOnInEmptyFrames) {
    const Screen a = Screen::filled(5);
    const GifPlayback gif = record({{0, a}}, 700.0);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.totalCs(), 70000);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delayCs, 65535);
    EXPECT_TRUE(sameImage(gif.frames[1].picture, a.image()));
}

// Colours come from each screen's palette, compared as colours: the same
// indices in a changed palette are a change, a different index of the same
// colour is none.
TEST_F(GifRecorderTest, ColoursAreTheScreensOwnAndFollowAPaletteChange) {
    Screen before = Screen::sized(8, 5);
    for (std::size_t i = 0; i < before.pixels.size(); ++i) {
        before.pixels[i] = static_cast<std::uint8_t>(i % 8 % 7);
    }
    Screen recoloured = before.copy();
    recoloured.palette[3] = {250, 1, 2};
    Screen sameColour = recoloured.copy();
    sameColour.palette[200] = sameColour.palette[4];
    for (std::uint8_t& p : sameColour.pixels) {
        if (p == 4) p = 200;
    }
    const GifPlayback gif = record({{0, before}, {0.1, recoloured}, {0.2, sameColour}}, 0.3);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.frames.size(), 2u) << "the same colours under other indices made a frame";
    EXPECT_TRUE(sameImage(gif.frames[0].picture, before.image()));
    EXPECT_TRUE(sameImage(gif.frames[1].picture, recoloured.image()));
    // Index 3 fills column 3.
    EXPECT_EQ(gif.frames[1].left, 3);
    EXPECT_EQ(gif.frames[1].top, 0);
    EXPECT_EQ(gif.frames[1].width, 1);
    EXPECT_EQ(gif.frames[1].height, 5);
    EXPECT_EQ(gif.frames[1].colourCount, 2);
    // Seven colours need a table of eight.
    EXPECT_EQ(gif.frames[0].colourCount, 8);
}

// Only the rectangle around the changes is stored; its unchanged pixels
// are transparent when that is smaller, which it is on a busy picture.
TEST_F(GifRecorderTest, StoresTheChangedRectangleWithTransparencyWhereItPays) {
    Screen busy = Screen::sized(64, 48);
    for (std::size_t i = 0; i < busy.pixels.size(); ++i) {
        busy.pixels[i] = static_cast<std::uint8_t>((i * 7919u) % 61);
    }
    Screen twoDots = busy.copy();
    twoDots.pixels[3 * 64 + 5] = 100;
    twoDots.pixels[40 * 64 + 50] = 101;
    Screen newBlock = twoDots.copy();
    for (int y = 10; y < 20; ++y) {
        for (int x = 20; x < 30; ++x) newBlock.pixels[y * 64 + x] = 102;
    }
    const GifPlayback gif = record({{0, busy}, {0.1, twoDots}, {0.2, newBlock}}, 0.3);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.frames.size(), 3u);
    const GifPlayback::Shown& dots = gif.frames[1];
    EXPECT_EQ(dots.left, 5);
    EXPECT_EQ(dots.top, 3);
    EXPECT_EQ(dots.width, 46);
    EXPECT_EQ(dots.height, 38);
    EXPECT_GE(dots.transparentIndex, 0) << "the busy pixels between the dots were stored";
    EXPECT_TRUE(sameImage(dots.picture, twoDots.image()));
    const GifPlayback::Shown& block = gif.frames[2];
    EXPECT_EQ(block.width, 10);
    EXPECT_EQ(block.height, 10);
    EXPECT_EQ(block.transparentIndex, -1) << "a block of one colour needs no transparency";
    EXPECT_EQ(block.colourCount, 2);
    EXPECT_TRUE(sameImage(block.picture, newBlock.image()));
}

// Changes among runs of many lengths, in and across the stretches compared
// at once: changed pixels are stored, unchanged ones carry on a stored run
// or are transparent, in the global colours or a table of the image's own.
// Every frame plays back as its screen.
TEST_F(GifRecorderTest, ChangesAmongRunsPlayBackExactly) {
    constexpr int kWidth = 333;
    constexpr int kRunLengths[] = {1, 2, 5, 63, 64, 65, 130, kWidth};
    Screen runs = Screen::sized(kWidth, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < kWidth; ++x)
            runs.pixels[y * kWidth + x] = static_cast<std::uint8_t>(x / kRunLengths[y] % 5);
    }
    const struct {
        const char* name;
        unsigned oneIn;            // how many pixels a change falls on one of
        unsigned lowest, highest;  // the indices changes take
    } cases[] = {{"sparse, in the global colours", 37, 0, 4},
                 {"dense, in the global colours", 2, 0, 4},
                 {"sparse, in colours of its own", 29, 3, 7},
                 {"every pixel, in colours of its own", 1, 3, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.oneIn);
        std::vector<std::pair<double, Screen>> shown{{0, runs}};
        for (int frame = 1; frame <= 2; ++frame) {
            Screen next = shown.back().second.copy();
            for (std::uint8_t& pixel : next.pixels) {
                if (random() % c.oneIn == 0)
                    pixel =
                        static_cast<std::uint8_t>(c.lowest + random() % (c.highest - c.lowest + 1));
            }
            shown.push_back({0.1 * frame, next});
        }
        const GifPlayback gif = record(shown, 0.3);
        ASSERT_EQ(gif.error, "");
        ASSERT_EQ(gif.frames.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(sameImage(gif.frames[i].picture, shown[i].second.image())) << "frame " << i;
        }
        if (c.oneIn > 1) {
            EXPECT_GE(gif.frames[1].transparentIndex, 0);
        }
    }
}

// The edges of the colour tables: a changed area whose changed pixels take
// all 256 colours, among unchanged pixels of every colour (a table of 256
// with no room left for a transparent entry), and a recording that starts
// on a graphics screen of a single colour. Every frame shows its screen
// exactly.
TEST_F(GifRecorderTest, ColourTablesAtTheirEdgesPlayBackExactly) {
    Screen before = Screen::sized(32, 16);
    for (std::size_t p = 0; p < before.pixels.size(); ++p) {
        before.pixels[p] = static_cast<std::uint8_t>(p % 2 ? p * 37 : p / 2 + 128);
    }
    Screen allColours = before.copy();
    for (std::size_t i = 0; i < 256; ++i) allColours.pixels[2 * i] = static_cast<std::uint8_t>(i);
    const Screen plain = Screen::filled(5);
    Screen dotted = plain.copy();
    dotted.pixels[12] = 6;
    const struct {
        const char* name;
        std::vector<Screen> screens;
    } cases[] = {{"256 colours among unchanged pixels", {before, allColours}},
                 {"a screen of one colour first", {plain, dotted}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, Screen>> shown;
        for (std::size_t i = 0; i < c.screens.size(); ++i) shown.push_back({0.1 * i, c.screens[i]});
        const GifPlayback gif = record(shown, 0.1 * c.screens.size());
        ASSERT_EQ(gif.error, "");
        ASSERT_EQ(gif.frames.size(), c.screens.size());
        for (std::size_t i = 0; i < c.screens.size(); ++i) {
            EXPECT_TRUE(sameImage(gif.frames[i].picture, c.screens[i].image())) << "frame " << i;
        }
    }
}

// 4:3 by nearest pixels, and a later screen of another size scaled to the
// recording's canvas so that it fills it.
TEST_F(GifRecorderTest, ScalesEveryScreenToTheCanvasByNearestPixels) {
    Screen small = Screen::sized(320, 200);
    for (std::size_t i = 0; i < small.pixels.size(); ++i) {
        small.pixels[i] = static_cast<std::uint8_t>((i / 320 + i % 320) % 16);
    }
    Screen large = Screen::sized(640, 480);
    for (std::size_t i = 0; i < large.pixels.size(); ++i) {
        large.pixels[i] = static_cast<std::uint8_t>((i / 640 * 3 + i % 640) % 200);
    }
    const GifPlayback gif = record({{0, small}, {0.5, large}}, 1, GifShape{false});
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.width, 640);
    ASSERT_EQ(gif.height, 480);
    ASSERT_EQ(gif.frames.size(), 2u);
    const Image first = small.image();
    const Image second = large.image();
    long misplaced = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            misplaced += !(gif.frames[0].picture.at(x, y) == first.at(x / 2, y * 200 / 480));
            misplaced += !(gif.frames[1].picture.at(x, y) == second.at(x, y));
        }
    }
    EXPECT_EQ(misplaced, 0);
}

TEST_F(GifRecorderTest, TheFileAppearsWholeAtTheEndAndAFailureLeavesNothing) {
    {
        Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(path("a.gif"), {});
        ASSERT_TRUE(gif);
        (*gif)->show(Screen::filled(1).frame(), true, 0);
        EXPECT_FALSE(fs::exists(path("a.gif")));
        EXPECT_EQ(entries().size(), 1u) << "the temporary file beside it";
    }
    EXPECT_TRUE(entries().empty()) << "a recording dropped unfinished left a file";

    const std::string missing = path("missing/b.gif");
    Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(missing, {});
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.error().message,
              "cannot write recording " + missing + ": No such file or directory");

    // A folder that goes away while the recording runs: the end says so.
    fs::create_directories(path("gone"));
    ScreenRecordings recordings;
    ASSERT_TRUE(recordings.start(path("gone/c.gif"), Screen::filled(1).frame(), 0));
    fs::remove_all(path("gone"));
    const std::vector<Error> errors = recordings.stopAll(Frame{}, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message,
              "cannot write recording " + path("gone/c.gif") + ": No such file or directory");
}

// Blinking text and the cursor turn together on the host's time line, in
// every recording running, whenever it was started.
TEST_F(GifRecorderTest, RecordingsShowTextInTheBlinkPhaseOfEachMoment) {
    TextScreen text;
    text.cells[0] = {'A', 0x87};  // light grey, blinking
    text.cells[1] = {'B', 0x07};
    text.cursorVisible = true;
    text.cursorRow = 2;
    text.cursorColumn = 3;
    ScreenRecordings recordings{GifShape{true}};
    ASSERT_TRUE(recordings.start(path("early.gif"), text.frame(), 0.1));
    recordings.present(text.frame(), 0.2);
    ASSERT_TRUE(recordings.start(path("late.gif"), text.frame(), 0.3));
    EXPECT_TRUE(recordings.stopAll(Frame{}, 1.1).empty());

    const Frame frame = text.frame();
    const Image lit = render(frame, true, true);
    const Image dark = render(frame, false, false);
    const struct {
        const char* name;
        double startS;
    } cases[] = {{"early.gif", 0.1}, {"late.gif", 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GifPlayback gif = playGif(path(c.name));
        ASSERT_EQ(gif.error, "");
        const int turns = static_cast<int>(gif.frames.size());
        ASSERT_GE(turns, 3);
        for (const GifPlayback::Shown& shown : gif.frames) {
            const double timeS = c.startS + shown.startCs / 100.0;
            EXPECT_TRUE(sameImage(shown.picture, blinkLitAt(timeS + 1e-9) ? lit : dark))
                << "at " << timeS;
            if (&shown != &gif.frames.front()) {
                EXPECT_NEAR(timeS, nextBlinkTurn(timeS - 0.01), 1e-9) << "not at a turn";
            }
        }
        EXPECT_EQ(gif.totalCs(), static_cast<int>(std::lround((1.1 - c.startS) * 100)));
    }
}

// Screens cleared to one colour, before and after text: a screen of one
// index is drawn from a single line, in both roles of the comparison; the
// cursor on blanks keeps a screen from being plain.
TEST_F(GifRecorderTest, TextScreensOfOneColourPlayBackExactly) {
    TextScreen black, blue, menu, cursor, grey;
    for (TextCell& cell : blue.cells) cell = {' ', 0x1F};
    menu = blue;
    for (int column = 0; column < 12; ++column) menu.cells[3 * 80 + 20 + column] = {'M', 0x1E};
    menu.cells[24 * 80 + 79] = {0xDB, 0x4C};
    cursor.cursorVisible = true;
    cursor.cursorRow = 24;
    cursor.cursorColumn = 79;
    for (TextCell& cell : grey.cells) cell = {0x00, 0x77};
    const std::vector<const TextScreen*> shown = {&black, &blue, &menu, &cursor, &grey, &black};
    Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(path("plain.gif"), {true});
    ASSERT_TRUE(gif);
    for (std::size_t i = 0; i < shown.size(); ++i) (*gif)->show(shown[i]->frame(), true, 0.1 * i);
    ASSERT_TRUE((*gif)->finish(0.1 * shown.size(), true));

    const GifPlayback played = playGif(path("plain.gif"));
    ASSERT_EQ(played.error, "");
    ASSERT_EQ(played.frames.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(sameImage(played.frames[i].picture, render(shown[i]->frame(), true, true)))
            << "screen " << i;
    }
}

// Text over a cleared screen, which the recorder draws as one line: the
// image stored is exactly the box around the pixels that differ, whatever
// draws them (a glyph, a cell's background, the ninth column of a
// line-drawing code, the cursor, a blinking character lit or not), and the
// file is byte for byte the one made over a screen that looks the same but
// is not of one colour (two indices of one colour), also where a palette
// changed since the first screen takes the image out of the global colours.
// Index 2 black too: a screen can look of one colour without being so.
Frame withBlackTwice(Frame frame) {
    frame.palette[2] = frame.palette[0];
    return frame;
}
Frame withANewBlue(Frame frame) {
    frame = withBlackTwice(frame);
    frame.palette[1] = {1, 2, 250};
    return frame;
}

TEST_F(GifRecorderTest, TextOverAClearedScreenIsCodedAsOverItsPixels) {
    TextScreen cleared, lookalike;
    for (int column = 0; column < 80; column += 3) lookalike.cells[9 * 80 + column] = {' ', 0x27};
    TextScreen dotted;
    dotted.cells[2 * 80 + 10] = {'T', 0x0F};
    dotted.cells[5 * 80 + 79] = {0xC4, 0x07};  // reaches the ninth column
    dotted.cells[10 * 80 + 40] = {' ', 0x17};  // a background of its own
    dotted.cells[12 * 80 + 3] = {'B', 0x8E};   // blinks
    dotted.cells[9 * 80 + 6] = {'x', 0x8A};    // over a lookalike's cell
    dotted.cursorVisible = true;
    dotted.cursorRow = 24;
    dotted.cursorColumn = 1;
    TextScreen oneGlyph, oneBlock;
    oneGlyph.cells[7 * 80 + 33] = {'i', 0x0A};
    oneBlock.cells[20 * 80 + 50] = {' ', 0x47};  // every pixel of its box changes
    const TextScreen first = oneGlyph;
    const struct {
        const char* what;
        const TextScreen& text;
        bool lit;
        Frame (*colours)(Frame);
    } cases[] = {
        {"lit", dotted, true, withBlackTwice},
        {"blinked off", dotted, false, withBlackTwice},
        {"one glyph", oneGlyph, true, withBlackTwice},
        {"one block", oneBlock, true, withBlackTwice},
        {"a blue the global colours lack", dotted, true, withANewBlue},
    };
    // The first screen sets the global colours; the cleared one and the text
    // follow in the case's colours.
    const auto recorded = [&](const TextScreen& over, const auto& c, const std::string& name) {
        Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(path(name), {true});
        EXPECT_TRUE(gif);
        if (!gif) return GifPlayback{};
        (*gif)->show(first.frame(), c.lit, 0.0);
        (*gif)->show(c.colours(over.frame()), c.lit, 0.1);
        (*gif)->show(c.colours(c.text.frame()), c.lit, 0.2);
        EXPECT_TRUE((*gif)->finish(0.3, true));
        return playGif(path(name));
    };
    for (const auto& c : cases) {
        const GifPlayback played = recorded(cleared, c, "cleared.gif");
        ASSERT_EQ(played.error, "") << c.what;
        ASSERT_EQ(played.frames.size(), 3u) << c.what;
        // The cursor flashes with the blink phase.
        const Image before = render(c.colours(cleared.frame()), c.lit, c.lit);
        const Image after = render(c.colours(c.text.frame()), c.lit, c.lit);
        int left = after.width, top = after.height, right = 0, bottom = 0;
        for (int y = 0; y < after.height; ++y) {
            for (int x = 0; x < after.width; ++x) {
                if (before.at(x, y) == after.at(x, y)) continue;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
        const GifPlayback::Shown& shown = played.frames[2];
        EXPECT_EQ((std::array{shown.left, shown.top, shown.width, shown.height}),
                  (std::array{left, top, right - left, bottom - top}))
            << c.what;
        EXPECT_TRUE(sameImage(shown.picture, after)) << c.what;

        ASSERT_EQ(recorded(lookalike, c, "lookalike.gif").error, "") << c.what;
        EXPECT_EQ(readFile(path("cleared.gif")), readFile(path("lookalike.gif"))) << c.what;
    }
}

}  // namespace
}  // namespace kaleidra::testing
