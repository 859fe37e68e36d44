// The whole program on key sequences the fuzzer shapes: menu entries, the
// answers the effects ask for, editing keys, Esc in every shift state, waits
// and idles, on each adapter at a period pace. Every run ends with status 0,
// 1 or 3, within the time line the script and the drawing take, and fails
// only with the explosion's messages for its sizes.

#include <string>

#include "app/run_program.h"
#include "fuzz_input.h"
#include "hosts/headless/headless_host.h"
#include "machine/failure.h"

using namespace kaleidra;
using namespace kaleidra::fuzz;

namespace {

constexpr const char* kMenuEntries[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                        "9",  "10", "11", "12", "13", "14", "15", "16", "17",
                                        "18", "19", "20", "21", "22", "23", "98", "99"};
// Sizes stay small enough that the explosion ends soon; the ones out of
// range fail at once.
constexpr const char* kAnswers[] = {"0",  "1",     "2",    "5",      "12",  "40",    "250",
                                    "-1", "40000", "1000", "900000", "abc", "1e-40", "1e39",
                                    ".5", "2.5",   "3PI",  "10pi",   "1,2", "-0.4",  "32767.5"};
constexpr Adapter kAdapters[] = {Adapter::Vga, Adapter::Ega, Adapter::Cga};
constexpr double kSpeeds[] = {1, 8, 64};
constexpr double kLingersS[] = {0.5, 2};

struct Script {
    KeyScript keys;
    double waitS = 0;
    int idles = 0;

    void type(const std::string& text) {
        for (const char c : text)
            keys.items.emplace_back(characterKey(static_cast<std::uint8_t>(c)));
        keys.items.emplace_back(enterKey());
    }
};

Script scriptOf(FuzzInput& in) {
    Script script;
    while (!in.empty() && script.keys.items.size() < 400) {
        const std::uint8_t kind = in.byte();
        const std::uint8_t value = in.byte();
        const std::uint8_t modifiers = (value >> 3) & 31;
        switch (kind % 12) {
            case 0:
            case 1:
                script.type(kMenuEntries[value % std::size(kMenuEntries)]);
                break;
            case 2:
                script.type(kAnswers[value % std::size(kAnswers)]);
                break;
            case 3:
                script.keys.items.emplace_back(characterKey(value));
                break;
            case 4:
                script.keys.items.emplace_back(value & 1 ? enterKey() : backspaceKey());
                break;
            case 5:
                // Mostly with a shift state: a plain Esc ends the program.
                script.keys.items.emplace_back(escKey(value % 8 == 0 ? 0 : modifiers));
                break;
            case 6:
                script.keys.items.emplace_back(extendedKey(value, modifiers));
                break;
            case 7:
                script.keys.items.emplace_back(characterKey(value & 1 ? 'y' : 'n'));
                break;
            case 8:
            case 9: {
                const double waitS = (value % 64) * 0.1;
                script.keys.items.emplace_back(ScriptWait{waitS});
                script.waitS += waitS;
                break;
            }
            default:
                script.keys.items.emplace_back(ScriptIdle{});
                ++script.idles;
                break;
        }
    }
    return script;
}

// Time the program spends drawing at its pace, which the linger does not
// cut short.
class DrawingTime : public ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;
    double drawingS = 0;

    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override {
        const double before = now();
        ForwardingHost::waitEvents(deadline, kind, sink);
        if (kind == WaitKind::Pace) drawingS += now() - before;
    }
};

struct LastEllipse : DrawObserver {
    std::optional<double> radius;
    void onEllipse(Point, double r, double, std::optional<double>) override { radius = r; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t setup = in.byte();
    const double lingerS = kLingersS[(setup >> 4) % std::size(kLingersS)];
    Script script = scriptOf(in);
    const double waitS = script.waitS;
    const int idles = script.idles;

    HeadlessHost host(std::move(script.keys), lingerS,
                      [](CaptureKind, const Frame&, const std::string&) { return done(); });
    LastEllipse ellipse;
    MachineConfig config;
    config.modes = modesOf(kAdapters[setup % std::size(kAdapters)]);
    config.pace = PaceModel::periodPc(kSpeeds[(setup >> 2) % std::size(kSpeeds)]);
    config.console.clockStartS = 36000;
    config.console.fixedSeed = setup;
    config.observer = &ellipse;
    float selected = 0;
    DrawingTime timed(host);
    const RunOutcome outcome = runProgram(
        timed, config, [&](Program& program) { selected = program.stored.selectedEffect; });

    if (outcome.status != 0 && outcome.status != 1 && outcome.status != 3) fail("exit status");
    if (outcome.failed) {
        const bool explosion = selected == 21 && ellipse.radius.has_value();
        const bool defined =
            explosion && ((outcome.message == kIllegalFunctionCall && *ellipse.radius < 0) ||
                          (outcome.message == kOverflow && *ellipse.radius >= 32767.5));
        if (!defined) fail("failure where none is defined:", outcome.message.c_str());
    }
    if (host.now() > waitS + (idles + 1) * lingerS + timed.drawingS + 1e-3) {
        fail("run past its time line");
    }
    return 0;
}
