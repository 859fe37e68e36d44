// Attract mode headless, end to end: what it types, what each entry shows,
// and how a real key brings the program back to its menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/attract_host.h"
#include "app/command_line.h"
#include "app/run.h"
#include "app/run_program.h"
#include "effects/catalogue.h"
#include "hosts/headless/headless_host.h"
#include "hosts/script/key_script.h"
#include "support/harness.h"
#include "support/scratch_folder.h"

namespace kaleidra::testing {
namespace {

constexpr const char* kPrompt = "Enter number of effect(00 to quit):";

bool isBlank(const Frame& frame) {
    if (!frame.isText) {
        return std::all_of(frame.pixels, frame.pixels + frame.width * frame.height,
                           [](std::uint8_t p) { return p == 0; });
    }
    return std::all_of(frame.cells, frame.cells + frame.textRows * frame.textColumns,
                       [](const TextCell& c) { return c.code == ' ' || c.code == 0; });
}

std::string rowOf(const Frame& frame, int row) {  // 0-based
    std::string text;
    for (int c = 0; c < frame.textColumns; ++c) text += static_cast<char>(frame.cell(row, c).code);
    return text;
}

// The menu as the main loop leaves it for an entry: its title in its own
// colours (a recoloured menu is an effect) and the prompt on row 23.
bool showsMenuPrompt(const Frame& frame) {
    return frame.isText && frame.textColumns == 80 && frame.cells != nullptr &&
           rowOf(frame, 0).starts_with("K A L E I D R A") && frame.cell(0, 0).attribute == 0xF8 &&
           frame.cell(2, 0).attribute == 0x0F && rowOf(frame, 22).starts_with(kPrompt);
}

// What the user would see, step by step: the entries typed at the menu, the
// picture each left on the screen before the menu came back (the last one
// before the screen was cleared for it), and the time line.
struct Visit {
    int number = -1;
    double typedS = 0;  // when the whole number last showed at the prompt
    std::optional<FrameCopy> picture;
    bool backAtMenu = false;
};

class Watcher : public ForwardingHost {
public:
    // Keeping the pictures copies the screen at every change.
    Watcher(Host& inner, bool keepPictures) : ForwardingHost(inner), keepPictures_(keepPictures) {}

    // Without pictures, the menu is all there is to see, and it is seen
    // whenever the program waits there for a key.
    void pollEvents(EventSink& sink) override {
        ForwardingHost::pollEvents(sink);
        if (keepPictures_) look(sink);
    }
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override {
        const bool looking = keepPictures_ || kind == WaitKind::Key;
        if (looking) look(sink);
        ForwardingHost::waitEvents(deadline, kind, sink);
        if (looking) look(sink);
    }

    std::vector<Visit> visits;
    std::vector<std::string> typedAtMenu;  // every entry text the prompt showed

private:
    void look(const EventSink& sink) {
        const Frame frame = sink.currentFrame();
        if (frame.cells == nullptr || frame.version == lastVersion_) return;
        lastVersion_ = frame.version;
        const bool atMenu = showsMenuPrompt(frame);
        if (atMenu) {
            const std::string entry = rowOf(frame, 22).substr(35, 8);
            const std::string typed = entry.substr(0, entry.find(' '));
            if (typedAtMenu.empty() || typedAtMenu.back() != typed) typedAtMenu.push_back(typed);
            if (inEntry_) {
                visits.back().picture = pictureAtClear_;
                visits.back().backAtMenu = true;
                inEntry_ = false;
            } else if (typed.empty() && lastTyped_.size() == 2) {
                // The entry ran between two looks.
                visits.push_back({std::stoi(lastTyped_), typedS_, std::nullopt, true});
            }
            if (typed.size() == 2) typedS_ = inner().now();
            lastTyped_ = typed;
            return;
        }
        if (!inEntry_ && lastTyped_.size() == 2) {
            // Left the menu with an entry typed: that entry runs now.
            visits.push_back({std::stoi(lastTyped_), typedS_, std::nullopt, false});
            inEntry_ = true;
            candidate_.reset();
            pictureAtClear_.reset();
        }
        if (!inEntry_ || !keepPictures_) return;
        if (isBlank(frame)) {
            if (candidate_) pictureAtClear_ = candidate_;
        } else {
            candidate_ = FrameCopy::of(frame, inner().now());
        }
    }

    bool keepPictures_;
    std::uint64_t lastVersion_ = ~std::uint64_t{0};
    bool inEntry_ = false;
    std::string lastTyped_;
    double typedS_ = 0;
    std::optional<FrameCopy> candidate_;
    std::optional<FrameCopy> pictureAtClear_;
};

// A user at the keyboard: one key at a moment of the time line.
class UserAt : public ForwardingHost {
public:
    UserAt(Host& inner, double atS) : ForwardingHost(inner), atS_(atS) {}
    void pollEvents(EventSink& sink) override {
        ForwardingHost::pollEvents(sink);
        type(sink);
    }
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override {
        ForwardingHost::waitEvents(typed_ ? deadline : std::min(deadline, atS_), kind, sink);
        type(sink);
    }

private:
    void type(EventSink& sink) {
        if (typed_ || now() < atS_) return;
        typed_ = true;
        sink.pushKey(characterKey('5'));
    }
    double atS_;
    bool typed_ = false;
};

struct Played {
    RunOutcome outcome;
    std::vector<Visit> visits;
    std::vector<std::string> typedAtMenu;
    FrameCopy last;
    double endS = 0;
};

struct PlaySetup {
    AttractOrder order = AttractOrder::Menu;
    int cycles = 1;
    std::uint32_t attractSeed = 1;
    double speed = 0;  // 0: max
    double seed = 1;
    std::optional<double> userKeyAtS;
    std::string keys;  // instead of attract mode: a plain key script
    bool keepPictures = false;
    Adapter adapter = Adapter::Vga;
};

Played play(const PlaySetup& setup) {
    std::unique_ptr<HeadlessHost> headless;
    if (setup.keys.empty()) {
        headless = std::make_unique<HeadlessHost>();
    } else {
        headless = std::make_unique<HeadlessHost>(*parseKeyScript(setup.keys), 60.0);
    }
    std::unique_ptr<UserAt> user;
    Host* below = headless.get();
    if (setup.userKeyAtS) {
        user = std::make_unique<UserAt>(*below, *setup.userKeyAtS);
        below = user.get();
    }
    AttractSettings settings;
    settings.order = setup.order;
    settings.cycles = setup.cycles;
    settings.seed = setup.attractSeed;
    settings.adapter = setup.adapter;
    std::unique_ptr<AttractHost> attract;
    if (setup.keys.empty()) {
        attract = std::make_unique<AttractHost>(*below, settings);
        below = attract.get();
    }
    Watcher watcher(*below, setup.keepPictures);
    MachineConfig config;
    config.modes = modesOf(setup.adapter);
    config.pace = setup.speed > 0 ? PaceModel::periodPc(setup.speed) : PaceModel::unpaced();
    config.console.clockStartS = 10 * 3600;
    config.console.fixedSeed = setup.seed;
    Played played;
    played.outcome = runProgram(watcher, config, [&](Program& program) {
        played.last = FrameCopy::of(program.display.frame(), watcher.now());
    });
    played.visits = std::move(watcher.visits);
    played.typedAtMenu = std::move(watcher.typedAtMenu);
    played.endS = watcher.now();
    return played;
}

std::string twoDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// The picture an entry leaves when it is played as the gallery plays it:
// alone, from start-up, with its unattended answer.
std::optional<FrameCopy> galleryPicture(const CatalogueEntry& entry, double seed) {
    std::string keys = "{idle}" + twoDigits(entry.number) + "{Enter}";
    if (!entry.unattended.answer.empty())
        keys += "{idle}" + std::string(entry.unattended.answer) + "{Enter}";
    if (entry.end != EntryEnd::ByItself) {
        keys += entry.end == EntryEnd::RunsToAKey && entry.unattended.atS
                    ? "{wait " + std::to_string(*entry.unattended.atS + 3.0) + "}{Space}"
                    : "{idle}{wait 3}{Space}";
    }
    PlaySetup setup;
    setup.keys = keys + "{idle}";
    setup.seed = seed;
    setup.keepPictures = true;
    Played played = play(setup);
    if (played.visits.size() != 1) return std::nullopt;
    return played.visits.front().picture;
}

::testing::AssertionResult samePicture(const FrameCopy& actual, const FrameCopy& expected) {
    if (actual.mode != expected.mode || actual.isText != expected.isText)
        return ::testing::AssertionFailure() << "mode " << actual.mode << ", not " << expected.mode;
    if (actual.isText) {
        if (actual.cells == expected.cells) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the text screens differ";
    }
    if (actual.pixels == expected.pixels && actual.palette == expected.palette)
        return ::testing::AssertionSuccess();
    long differ = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i)
        differ += actual.pixels[i] != expected.pixels[i];
    return ::testing::AssertionFailure() << differ << " pixels differ";
}

// How much of the screen a picture covers, to tell a random picture drawn
// whole from one cut short.
double coverage(const FrameCopy& picture) {
    if (picture.isText) {
        long set = 0;
        for (const TextCell& c : picture.cells) set += c.code != ' ' && c.code != 0;
        return static_cast<double>(set) / static_cast<double>(picture.cells.size());
    }
    return 1.0 - static_cast<double>(picture.count(0)) / static_cast<double>(picture.pixels.size());
}

TEST(Attract, MenuOrderPlaysEveryEntryOnceInOrderToItsPictureAndEndsAtTheMenu) {
    PlaySetup setup;
    setup.keepPictures = true;
    const Played played = play(setup);
    EXPECT_EQ(played.outcome.status, 0) << played.outcome.message;
    std::vector<int> expected;
    for (int n = 1; n <= 23; ++n) expected.push_back(n);
    std::vector<int> visited;
    for (const Visit& visit : played.visits) visited.push_back(visit.number);
    EXPECT_EQ(visited, expected);
    // The digits appear one at a time, as typed.
    ASSERT_GE(played.typedAtMenu.size(), 3u);
    EXPECT_EQ(played.typedAtMenu[0], "");
    EXPECT_EQ(played.typedAtMenu[1], "0");
    EXPECT_EQ(played.typedAtMenu[2], "01");
    EXPECT_TRUE(showsMenuPrompt(played.last.view()));

    for (const Visit& visit : played.visits) {
        SCOPED_TRACE("entry " + twoDigits(visit.number));
        EXPECT_TRUE(visit.backAtMenu);
        ASSERT_TRUE(visit.picture.has_value());
        const CatalogueEntry& entry = *findEntry(visit.number);
        const std::optional<FrameCopy> gallery = galleryPicture(entry, 1);
        const std::optional<FrameCopy> otherSeed = galleryPicture(entry, 2);
        ASSERT_TRUE(gallery && otherSeed);
        if (samePicture(*gallery, *otherSeed)) {
            // A picture that takes nothing from the random numbers: the very same.
            EXPECT_TRUE(samePicture(*visit.picture, *gallery));
        } else {
            // One that does: the same mode, covered as much.
            EXPECT_EQ(visit.picture->mode, gallery->mode);
            EXPECT_NEAR(coverage(*visit.picture), coverage(*gallery), 0.1);
        }
    }
}

std::vector<int> numbersOf(const std::vector<Visit>& visits) {
    std::vector<int> numbers;
    for (const Visit& visit : visits) numbers.push_back(visit.number);
    return numbers;
}

TEST(Attract, RandomOrderPlaysEveryEntryEachCycleNeverOneTwiceInARow) {
    PlaySetup setup;
    setup.order = AttractOrder::Random;
    setup.cycles = 3;
    setup.attractSeed = 7;
    const Played played = play(setup);
    EXPECT_EQ(played.outcome.status, 0) << played.outcome.message;
    const std::vector<int> numbers = numbersOf(played.visits);
    ASSERT_EQ(numbers.size(), 3u * 23u);
    for (int cycle = 0; cycle < 3; ++cycle) {
        const std::set<int> seen(numbers.begin() + cycle * 23, numbers.begin() + cycle * 23 + 23);
        EXPECT_EQ(seen.size(), 23u) << "cycle " << cycle;
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), 23);
    }
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_NE(numbers[i], numbers[i - 1]) << i;
    std::vector<int> menuOrder(23);
    for (int n = 0; n < 23; ++n) menuOrder[n] = n + 1;
    EXPECT_NE(std::vector<int>(numbers.begin(), numbers.begin() + 23), menuOrder);

    // The same seed gives the same order, another seed another.
    EXPECT_EQ(numbersOf(play(setup).visits), numbers);
    setup.attractSeed = 8;
    EXPECT_NE(numbersOf(play(setup).visits), numbers);
}

// An adapter without an entry's modes would only show its notice: attract
// mode leaves such entries out.
TEST(Attract, PlaysOnlyTheEntriesTheAdapterOffers) {
    const struct {
        Adapter adapter;
        std::vector<int> left;
    } cases[] = {{Adapter::Cga, {15, 16}}, {Adapter::Ega, {16}}};
    for (const auto& c : cases) {
        PlaySetup setup;
        setup.adapter = c.adapter;
        const Played played = play(setup);
        EXPECT_EQ(played.outcome.status, 0) << played.outcome.message;
        std::vector<int> expected;
        for (int n = 1; n <= 23; ++n) {
            if (std::find(c.left.begin(), c.left.end(), n) == c.left.end()) expected.push_back(n);
        }
        EXPECT_EQ(numbersOf(played.visits), expected);
    }
}

TEST(Attract, ARealKeyStopsItAndLeavesTheMenuReadyForTheUser) {
    // Moments of the menu-order cycle at the period pace: the menu before
    // typing, after each digit, the spiral drawing and its picture, and on
    // through the entries with questions and those that end by themselves.
    std::vector<double> moments = {0.5, 1.7, 2.0, 3.0, 14.0};
    for (double s = 20; s < 200; s += 13.7) moments.push_back(s);
    for (const double atS : moments) {
        SCOPED_TRACE("key at " + std::to_string(atS) + " s");
        PlaySetup setup;
        setup.speed = 1;
        setup.userKeyAtS = atS;
        const Played played = play(setup);
        // Nothing more to do: the program waits at its menu for the user.
        EXPECT_EQ(played.outcome.status, 3) << played.outcome.message;
        EXPECT_TRUE(showsMenuPrompt(played.last.view())) << played.last.rowText(23);
        EXPECT_EQ(played.last.rowText(23).substr(35, 8), "        ");
        EXPECT_TRUE(played.last.cursorVisible);
        EXPECT_EQ(played.last.cursorColumn, 36);
        // The entry under way ends; no other starts.
        if (atS > 3.0) {
            EXPECT_FALSE(played.visits.empty());
        }
        for (const Visit& visit : played.visits) {
            EXPECT_LT(visit.typedS, atS) << "entry " << visit.number;
            EXPECT_TRUE(visit.backAtMenu);
        }
    }
}

// How the attract and screensaver options read, and what they refuse.
TEST(AttractCommandLine, OrdersWindowsAndConflicts) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<AttractOrder> order;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {{"--attract"}, AttractOrder::Random, nullptr},
        {{"--attract", "menu"}, AttractOrder::Menu, nullptr},
        {{"--attract=random", "--seed", "3"}, AttractOrder::Random, nullptr},
        // A word that names no order is not taken as one.
        {{"--attract", "--seed", "3"}, AttractOrder::Random, nullptr},
        {{"--attract", "12"}, {}, "unexpected argument \"12\""},
        {{"--attract=sideways"}, {}, "--attract takes menu or random, not \"sideways\""},
        {{"--attract", "--keys", "12{Enter}"}, {}, "not with --keys"},
        {{"--keys-file", "f", "--attract", "menu"}, {}, "not with --keys-file"},
        {{"--screensaver"}, AttractOrder::Random, nullptr},
        {{"-root"}, AttractOrder::Random, nullptr},
        {{"--window-id", "0x1a00007", "--attract", "menu"}, AttractOrder::Menu, nullptr},
        {{"--window-id", "4194311"}, AttractOrder::Random, nullptr},
        {{"--window-id", "0x"}, {}, "--window-id takes an X window id"},
        {{"--window-id", "0"}, {}, "--window-id takes an X window id"},
        {{"--window-id", "0x100000000"}, {}, "--window-id takes an X window id"},
        {{"-root", "--window-id", "7"}, {}, "-root and --window-id cannot be used together"},
        {{"--screensaver", "--keys", "1"}, {}, "--screensaver plays its own keys"},
        {{"--screensaver", "--frontend", "headless"}, {}, "not with --frontend headless"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments) line += argument + " ";
        SCOPED_TRACE(line);
        const Result<Options> parsed = parseCommandLine(c.arguments);
        if (c.message == nullptr) {
            ASSERT_TRUE(parsed) << parsed.error().message;
            EXPECT_EQ(parsed->attract, c.order);
            continue;
        }
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.message), std::string::npos)
            << parsed.error().message;
    }
    std::ostringstream out, err;
    EXPECT_EQ(runKaleidra({"--frontend", "headless", "--attract", "--keys", "1"}, out, err), 2);
}

// Headless, the command line plays one cycle and ends well; the same seed
// gives the same run, recording and all.
class AttractRun : public ScratchFolderTest {};

TEST_F(AttractRun, HeadlessPlaysOneCycleAndEndsWithStatusZero) {
    const auto run = [this](const std::string& name) {
        const CommandResult result =
            runHeadlessCommand({"--attract", "--seed", "5", "--speed", "max", "--record",
                                path(name + ".gif"), "--text-dump", path(name + ".txt")});
        EXPECT_EQ(result.status, 0) << result.err;
        std::ifstream gif(path(name + ".gif"), std::ios::binary), text(path(name + ".txt"));
        return std::make_pair(std::string(std::istreambuf_iterator<char>(gif), {}),
                              std::string(std::istreambuf_iterator<char>(text), {}));
    };
    const auto first = run("first");
    EXPECT_NE(first.second.find(kPrompt), std::string::npos);
    EXPECT_GT(first.first.size(), 100000u);
    EXPECT_EQ(run("again"), first);
}

}  // namespace
}  // namespace kaleidra::testing
