// Key storms: random key scripts from a seed, through every menu entry on
// every adapter, at several paces. Every run must end with status 0, 1 or 3,
// within a bound on the time line, and with a failure only where one is
// defined (the explosion's sizes). Under the sanitizers a report ends the
// whole process, so each run first prints the command that replays it: the
// last such line before a report names the run at fault.
//
// KALEIDRA_STORM_RUNS and KALEIDRA_STORM_FIRST_SEED choose the seeds, so
// scripts/storm.sh can run many thousands in shards.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "machine/failure.h"
#include "support/harness.h"

namespace kaleidra::testing {
namespace {

constexpr const char* kMenuEntries[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08",
                                        "09", "10", "11", "12", "13", "14", "15", "16", "17",
                                        "18", "19", "20", "21", "22", "23", "98", "99"};
constexpr Adapter kAdapters[] = {Adapter::Vga, Adapter::Ega, Adapter::Cga};
constexpr const char* kAdapterNames[] = {"vga", "ega", "cga"};
constexpr double kSpeeds[] = {0, 1, 8, 64};  // 0: unpaced

// Answers for the prompts of the effects: sizes, counts, sides, and text
// that is no number. Sizes stay small enough that an unpaced explosion ends
// soon; the ones out of range fail at once.
constexpr const char* kAnswers[] = {"0",  "1",     "2",    "5",      "12",    "40",    "250",
                                    "-1", "40000", "1000", "900000", "abc",   "1e-40", "1e39",
                                    ".5", "2.5",   "3PI",  "10pi",   "\"7\"", "1,2",   "  9  "};
constexpr const char* kExtendedKeys[] = {"Up", "Down", "Left", "Right", "Home", "End", "Del",
                                         "F1", "F2",   "F5",   "F10",   "F11",  "F12"};
constexpr const char* kModifiers[] = {"Shift", "Ctrl", "Alt", "NumLock", "CapsLock"};
constexpr double kLingersS[] = {0.5, 2, 5, 10};
constexpr const char* kWaits[] = {"0.05", "0.3", "1", "2.5", "6"};

struct Storm {
    std::uint64_t seed = 0;
    int adapterIndex = 0;
    double speed = 0;
    double lingerS = 1;
    std::string script;
    double scriptedWaitS = 0;
    int idles = 0;

    // The program's random numbers vary with the storm, too.
    double randomSeed() const { return static_cast<double>(seed % 65536); }

    // The same run with the real binary.
    std::string replayCommand() const {
        std::string quoted = "'";
        for (const char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
        std::ostringstream command;
        command << KALEIDRA_BINARY << " --frontend headless --adapter "
                << kAdapterNames[adapterIndex] << " --seed " << randomSeed()
                << " --clock 10:00:00 --speed ";
        if (speed > 0) {
            command << speed;
        } else {
            command << "max";
        }
        command << " --linger " << lingerS << " --keys " << quoted;
        return command.str();
    }

    std::string description() const {
        return "storm seed " + std::to_string(seed) + "\n  script: " + script +
               "\n  replay: " + replayCommand();
    }
};

class StormRandom {
public:
    explicit StormRandom(std::uint64_t seed) : engine_(seed) {}
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::mt19937_64 engine_;
};

// Every seed in a row of 78 gives each menu entry on each adapter once.
Storm makeStorm(std::uint64_t seed) {
    constexpr std::size_t kEntryCount = std::size(kMenuEntries);
    Storm storm;
    storm.seed = seed;
    storm.adapterIndex = static_cast<int>((seed / kEntryCount) % std::size(kAdapters));
    StormRandom random(seed);
    storm.speed = random.pick(kSpeeds);
    storm.lingerS = random.pick(kLingersS);
    std::string& s = storm.script;
    if (random.below(2)) {
        s += "{idle}";
        ++storm.idles;
    }
    // Most entries are followed by a pause, so that the effect gets to run
    // before the next keys reach it.
    const auto pause = [&] {
        const std::size_t roll = random.below(10);
        if (roll < 4) {
            s += "{idle}";
            ++storm.idles;
        } else if (roll < 7) {
            const char* wait = random.pick(kWaits);
            s += std::string("{wait ") + wait + "}";
            storm.scriptedWaitS += std::strtod(wait, nullptr);
        }
    };
    s += kMenuEntries[seed % kEntryCount];
    s += "{Enter}";
    pause();
    const std::size_t items = random.below(48);
    for (std::size_t i = 0; i < items; ++i) {
        const std::size_t roll = random.below(100);
        if (roll < 30) {
            const char c = static_cast<char>(32 + random.below(95));
            s += c == '{' ? std::string("{{") : std::string(1, c);
        } else if (roll < 38) {
            s += "{Enter}";
        } else if (roll < 44) {
            s += "{Backspace}";
        } else if (roll < 45) {
            s += "{Esc}";
        } else if (roll < 51) {
            s += std::string("{") + random.pick(kModifiers) + "+Esc}";
        } else if (roll < 57) {
            s += "{";
            if (random.below(3) == 0) s += std::string(random.pick(kModifiers)) + "+";
            s += std::string(random.pick(kExtendedKeys)) + "}";
        } else if (roll < 60) {
            s += "{Tab}";
        } else if (roll < 70) {
            pause();
        } else if (roll < 81) {
            s += std::string(random.pick(kAnswers)) + "{Enter}";
            pause();
        } else if (roll < 95) {
            s += std::string(random.pick(kMenuEntries)) + "{Enter}";
            pause();
        } else {
            s += random.below(2) ? "y" : "n";
        }
    }
    return storm;
}

// The last ellipse asked for, to tell a defined failure of the explosion's
// disc from any other.
struct LastEllipse : DrawObserver {
    std::optional<double> radius;
    void onEllipse(Point, double r, double, std::optional<double>) override { radius = r; }
};

// What is wrong with the run, or "" when nothing is.
std::string checkRun(const Storm& storm, const RunResult& result, const LastEllipse& ellipse) {
    if (result.status != 0 && result.status != 1 && result.status != 3) {
        return "status " + std::to_string(result.status);
    }
    if (result.failed) {
        const bool explosion = result.stored.selectedEffect == 21 && ellipse.radius.has_value();
        const bool illegal =
            result.message == kIllegalFunctionCall && explosion && *ellipse.radius < 0;
        const bool overflow =
            result.message == kOverflow && explosion && *ellipse.radius >= 32767.5;
        if (!illegal && !overflow) return "failure where none is defined: " + result.message;
    }
    // Time passes only by the script's waits, and by at most the linger time
    // while the script waits for the program (each idle, and its end). At a
    // paced speed drawing takes time too, which the linger does not cut
    // short: the run goes as far as it does at full speed.
    const double boundS = storm.scriptedWaitS + (storm.idles + 1) * storm.lingerS + 1e-3;
    if (storm.speed == 0 && result.endTimeS > boundS) {
        return "ran to " + std::to_string(result.endTimeS) + " s on the time line, past " +
               std::to_string(boundS) + " s";
    }
    return "";
}

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST(KeyStorm, EveryRunEndsAsDefined) {
    const std::uint64_t first = environmentNumber("KALEIDRA_STORM_FIRST_SEED", 1);
    const std::uint64_t runs = environmentNumber("KALEIDRA_STORM_RUNS", 312);
    std::map<int, long> statuses;
    std::map<int, long> lastEffects;
    double timeLineS = 0;
    long failures = 0;
    for (std::uint64_t seed = first; seed < first + runs; ++seed) {
        const Storm storm = makeStorm(seed);
        std::fprintf(stderr, "storm seed %llu: %s\n", static_cast<unsigned long long>(seed),
                     storm.replayCommand().c_str());
        LastEllipse ellipse;
        RunSetup setup(storm.script);
        setup.adapter = kAdapters[storm.adapterIndex];
        setup.speed = storm.speed;
        setup.seed = storm.randomSeed();
        setup.lingerS = storm.lingerS;
        setup.observer = &ellipse;
        const RunResult result = runHeadless(setup);
        ++statuses[result.status];
        ++lastEffects[static_cast<int>(result.stored.selectedEffect)];
        timeLineS += result.endTimeS;
        const std::string fault = checkRun(storm, result, ellipse);
        if (!fault.empty()) {
            ADD_FAILURE() << fault << "\n" << storm.description();
            if (++failures == 5) break;
        }
    }
    std::printf(
        "key storm: seeds %llu to %llu; status 0: %ld, 1: %ld, 3: %ld; %.0f s of time "
        "line; %zu effects last chosen\n",
        static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + runs - 1),
        statuses[0], statuses[1], statuses[3], timeLineS, lastEffects.size());
}

}  // namespace
}  // namespace kaleidra::testing
