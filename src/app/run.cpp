#include "app/run.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <ostream>

#include "app/attract_host.h"
#include "app/command_line.h"
#include "app/effect_list.h"
#include "app/held_standard_error.h"
#include "app/help_text.h"
#include "app/run_program.h"
#include "base/utf8.h"
#include "capture/capture.h"
#include "capture/output_file.h"
#include "hosts/front_ends.h"
#include "hosts/headless/headless_host.h"
#include "hosts/recording/recording_host.h"
#include "hosts/recording/screen_recordings.h"
#include "hosts/script/key_script.h"
#include "hosts/script/scripted_host.h"
#include "hosts/signals/ending_signals.h"
#include "kaleidra_version.h"

namespace kaleidra {

namespace {

constexpr int kCommandLineStatus = 2;

// A capture the run writes: at its end, or when the script reaches it.
struct RunOutput {
    CaptureKind kind;
    std::string path;
};

double localTimeOfDayS() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// `keyFile` takes the identity of a key file that is a regular file.
Result<KeyScript> loadKeyScript(const Options& options, std::optional<FileIdentity>& keyFile) {
    std::string text = options.keys.value_or("");
    if (options.keysFile) {
        Result<KeyFile> read = readKeyFile(*options.keysFile);
        if (!read) return read.error();
        text = std::move(read->text);
        keyFile = read->identity;
    }
    Result<KeyScript, KeyScriptError> script = parseKeyScript(text);
    if (!script) {
        return Error{"key script, position " + std::to_string(script.error().position + 1) + ": " +
                     script.error().reason};
    }
    return std::move(*script);
}

std::vector<RunOutput> outputsAtEnd(const Options& options) {
    std::vector<RunOutput> outputs;
    if (options.screenshot) outputs.push_back({CaptureKind::Screenshot, *options.screenshot});
    if (options.textDump) outputs.push_back({CaptureKind::TextDump, *options.textDump});
    return outputs;
}

// Every file the run writes: captures at its end or as the script reaches
// them, and recordings.
struct RunFiles {
    std::vector<RunOutput> captures;
    std::vector<std::string> recordings;
};

RunFiles allOutputs(const Options& options, const KeyScript& script) {
    RunFiles files{outputsAtEnd(options), {}};
    if (options.record) files.recordings.push_back(*options.record);
    for (const ScriptItem& item : script.items) {
        if (const auto* capture = std::get_if<ScriptCapture>(&item)) {
            files.captures.push_back({capture->kind, capture->path});
        } else if (const auto* record = std::get_if<ScriptRecord>(&item)) {
            files.recordings.push_back(record->path);
        }
    }
    return files;
}

// An output onto the key file would replace the script it plays.
Status notTheKeyFile(std::string_view what, const std::string& path,
                     const std::optional<FileIdentity>& keyFile) {
    if (!keyFile || outputTargetIdentity(path) != keyFile) return done();
    return Error{"cannot write " + std::string(what) + " " + printableText(path) +
                 ": it is the key file"};
}

// An output that cannot be written is a command-line error, found before
// the run rather than after it.
Status checkOutputTargets(const RunFiles& files, const std::optional<FileIdentity>& keyFile) {
    for (const RunOutput& output : files.captures) {
        if (Status checked = checkCaptureTarget(output.kind, output.path); !checked) return checked;
        if (Status other = notTheKeyFile(captureKindName(output.kind), output.path, keyFile);
            !other) {
            return other;
        }
    }
    for (const std::string& path : files.recordings) {
        if (Status checked = checkRecordingTarget(path); !checked) return checked;
        if (Status other = notTheKeyFile("recording", path, keyFile); !other) return other;
    }
    return done();
}

// The real front end the options ask for; nullptr for the headless one.
// The first real front end after `after` (from the first, for nullptr) that
// could run here; `why` collects the reason of the last that could not.
const FrontEnd* nextAvailableFrontEnd(const FrontEnd* after, std::string* why = nullptr) {
    bool past = after == nullptr;
    for (const FrontEnd& frontEnd : frontEnds()) {
        if (!past) {
            past = &frontEnd == after;
            continue;
        }
        if (!frontEnd.built() || frontEnd.screenless) continue;
        const FrontEndEntry* entry = frontEnd.entry();
        if (entry->available()) return &frontEnd;
        if (why != nullptr && entry->absence != nullptr) *why = entry->absence();
    }
    return nullptr;
}

Result<const FrontEnd*> chooseFrontEnd(const Options& options) {
    if (options.frontend == "auto") {
        std::string why;
        if (const FrontEnd* first = nextAvailableFrontEnd(nullptr, &why)) return first;
        return Error{"no display and no terminal here" + (why.empty() ? "" : " (" + why + ")") +
                     "; use --frontend headless (with --keys or --keys-file) to run without "
                     "either"};
    }
    const FrontEnd* frontEnd = findFrontEnd(options.frontend);
    if (frontEnd != nullptr && frontEnd->screenless) return nullptr;
    if (frontEnd == nullptr || !frontEnd->built()) {
        return Error{"this kaleidra was built without the " + options.frontend + " front end"};
    }
    return frontEnd;
}

// Standard output cannot carry a capture while the front end draws on it.
Status checkStandardOutput(const FrontEnd* frontEnd, const RunFiles& files) {
    if (frontEnd == nullptr || !frontEnd->entry()->drawsOnStandardOutput) return done();
    const auto refused = [frontEnd](std::string_view what) {
        return Error{"cannot write " + std::string(what) + " to standard output: the " +
                     std::string(frontEnd->name) + " front end draws on it"};
    };
    for (const RunOutput& output : files.captures) {
        if (namesStandardOutput(output.path)) return refused(captureKindName(output.kind));
    }
    for (const std::string& path : files.recordings) {
        if (namesStandardOutput(path)) return refused("recording");
    }
    return done();
}

MachineConfig machineConfigFor(const Options& options, bool realFrontEnd) {
    MachineConfig config;
    config.modes = modesOf(options.adapter);
    // Real front ends default to the period pace, the headless one to full
    // speed; attract mode is a show, at the period pace everywhere.
    const double speed = options.speed.value_or(realFrontEnd || options.attract ? 1.0 : 0.0);
    config.pace = speed > 0 ? PaceModel::periodPc(speed) : PaceModel::unpaced();
    config.console.clockStartS = options.clockS.value_or(localTimeOfDayS());
    config.console.fixedSeed = options.seed;
    return config;
}

// The screensaver framework names the window it made for its hack in
// XSCREENSAVER_WINDOW: that makes a screensaver run of a plain one, and it
// is the "root" its -root means. A command line that asks for keys or
// another front end is left as it is.
Options withScreensaverWindow(Options options) {
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    const bool plain = !options.keys && !options.keysFile &&
                       (options.frontend == "auto" || options.frontend == "window");
    if (named != nullptr && *named != '\0' && !options.windowId && plain) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(named, &end, 0);
        if (end != named && *end == '\0' && id != 0 && id <= 0xFFFFFFFFul) {
            options.windowId = id;
            options.rootWindow = false;
            options.screensaver = true;
            if (!options.attract) options.attract = AttractOrder::Random;
        }
    }
    // A screensaver is a window, whatever else could open.
    if (options.screensaver) options.frontend = "window";
    return options;
}

std::optional<ForeignWindow> foreignWindowOf(const Options& options) {
    if (!options.screensaver) return std::nullopt;
    if (options.windowId) return ForeignWindow{false, *options.windowId};
    return ForeignWindow{true, 0};
}

// Attract mode's order comes from the seed when one is given, else from the
// clock the run starts at, as the program's own random numbers do.
AttractSettings attractSettingsFor(const Options& options, double clockStartS, bool real) {
    AttractSettings settings;
    settings.order = options.attract.value_or(AttractOrder::Random);
    settings.adapter = options.adapter;
    const double seed = options.seed.value_or(clockStartS);
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    settings.seed = static_cast<std::uint32_t>(bits ^ (bits >> 32));
    // Headless, one cycle is the whole run; on a screen it goes on.
    settings.cycles = real ? 0 : 1;
    settings.userStops = !options.screensaver;
    return settings;
}

void writeOutputs(const std::vector<RunOutput>& outputs, const Frame& frame,
                  std::vector<Error>& errors) {
    for (const RunOutput& output : outputs) {
        if (Status written = writeCapture(output.kind, frame, output.path); !written) {
            errors.push_back(written.error());
        }
    }
}

// What the program prints on standard output; a write that fails is a
// failure of the run, as it is for any other output.
int printed(const std::string& text, std::ostream& out, std::ostream& err) {
    errno = 0;
    out << text;
    out.flush();
    if (out) return 0;
    const int error = errno;
    err << "kaleidra: cannot write to standard output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return 1;
}

int commandLineError(const Error& error, std::ostream& err) {
    err << "kaleidra: " << error.message << "\n";
    return kCommandLineStatus;
}

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
    const Result<Options> parsed = parseCommandLine(arguments);
    if (!parsed) {
        err << "kaleidra: " << parsed.error().message << "\n" << usageText();
        return kCommandLineStatus;
    }
    const Options options = withScreensaverWindow(*parsed);
    if (options.help) return printed(helpText(), out, err);
    if (options.version) {
        return printed(std::string("kaleidra ") + KALEIDRA_VERSION_TEXT + "\n", out, err);
    }
    if (options.listEffects) return printed(effectListing(), out, err);

    std::optional<FileIdentity> keyFile;
    Result<KeyScript> script = loadKeyScript(options, keyFile);
    if (!script) return commandLineError(script.error(), err);
    const RunFiles outputs = allOutputs(options, *script);
    if (Status writable = checkOutputTargets(outputs, keyFile); !writable) {
        return commandLineError(writable.error(), err);
    }
    const Result<const FrontEnd*> frontEnd = chooseFrontEnd(options);
    if (!frontEnd) return commandLineError(frontEnd.error(), err);
    if (Status free = checkStandardOutput(*frontEnd, outputs); !free) {
        return commandLineError(free.error(), err);
    }
    // Made before the front end, which may start recordings of its own, and
    // ended before it closes.
    ScreenRecordings recordings(GifShape{options.recordNative});
    if (options.record) {
        if (Result<ScreenRecordings::Id> whole = recordings.startWithNextFrame(*options.record);
            !whole) {
            err << "kaleidra: " << whole.error().message << "\n";
            return kCommandLineStatus;
        }
    }
    // From here on a signal that ends the run ends it through its normal
    // end: outputs written, front end given back.
    const EndingSignalScope endingSignals;
    const FrontendSettings settings{options.scale, options.fullscreen, &recordings,
                                    foreignWindowOf(options), options.graphics};
    const FrontEnd* chosen = *frontEnd;
    Result<std::unique_ptr<Host>> realHost = std::unique_ptr<Host>();
    while (chosen != nullptr) {
        // Chosen by itself, a front end that passed its probe but cannot
        // open (a display that refuses us) gives way to the next one that
        // can run, and the libraries' complaints on the way stay unsaid.
        const FrontEnd* next = options.frontend == "auto" ? nextAvailableFrontEnd(chosen) : nullptr;
        if (next != nullptr && !checkStandardOutput(next, outputs)) next = nullptr;
        std::optional<HeldStandardError> held;
        if (next != nullptr) held.emplace();
        realHost = chosen->entry()->open(settings);
        if (realHost || next == nullptr) {
            if (held) held->giveBack();
            break;
        }
        chosen = next;
    }
    if (!realHost) return commandLineError(realHost.error(), err);

    const bool real = *realHost != nullptr;
    const MachineConfig config = machineConfigFor(options, real);
    // One of the two plays the script: the headless host on its virtual
    // time line, or a real front end on its clock; in attract mode the
    // program plays itself on either.
    std::unique_ptr<HeadlessHost> headless;
    std::unique_ptr<ScriptedHost> scripted;
    std::unique_ptr<AttractHost> attract;
    if (options.attract) {
        if (!real) headless = std::make_unique<HeadlessHost>();
        attract = std::make_unique<AttractHost>(
            real ? **realHost : static_cast<Host&>(*headless),
            attractSettingsFor(options, config.console.clockStartS, real));
    } else if (real) {
        scripted = std::make_unique<ScriptedHost>(
            **realHost, std::move(*script), &recordings,
            chosen->entry()->writeCapture ? chosen->entry()->writeCapture : writeCapture);
    } else {
        headless = std::make_unique<HeadlessHost>(std::move(*script), options.lingerS, writeCapture,
                                                  &recordings);
    }
    Host& player = attract ? static_cast<Host&>(*attract)
                   : real  ? static_cast<Host&>(*scripted)
                           : static_cast<Host&>(*headless);
    RecordingHost recorded(player, recordings);
    SignalEndedHost host(recorded);
    std::vector<Error> outputErrors = {};
    const RunOutcome outcome = runProgram(host, config, [&](Program& program) {
        const Frame screen = program.display.frame();
        writeOutputs(outputsAtEnd(options), screen, outputErrors);
        for (Error& error : recordings.stopAll(screen, host.now())) {
            outputErrors.push_back(std::move(error));
        }
    });
    // Restore the terminal (or close the window) before anything is printed,
    // so the messages land on the normal screen.
    realHost->reset();
    if (outcome.failed) err << outcome.message << "\n";
    if (!outcome.failed && (outcome.status == 1 || outcome.status == 3)) {
        err << "kaleidra: " << outcome.message << "\n";
    }
    if (!attract) {
        const std::vector<Error>& scriptErrors =
            real ? scripted->captureErrors() : headless->captureErrors();
        outputErrors.insert(outputErrors.begin(), scriptErrors.begin(), scriptErrors.end());
    }
    for (const Error& error : outputErrors) err << "kaleidra: " << error.message << "\n";
    // A signal that came while the run was ending still says what ended it.
    if (const int signal = caughtEndingSignal()) return 128 + signal;
    // A run that went well but lost an output did not go well.
    if (!outputErrors.empty() && outcome.status == 0) return 1;
    return outcome.status;
}

}  // namespace

int runKaleidra(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // Whatever runs out of memory (the command line, the script, the run or
    // its outputs) unwinds to here: the front end is given back on the way.
    try {
        return runCommandLine(arguments, out, err);
    } catch (const std::bad_alloc&) {
        err << "kaleidra: out of memory\n";
    } catch (const std::exception& error) {
        err << "kaleidra: " << error.what() << "\n";
    }
    return 1;
}

}  // namespace kaleidra
