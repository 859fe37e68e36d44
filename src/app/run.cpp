#include "app/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "app/command_line.h"
#include "display/failure.h"
#include "hosts/frontends.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/key_script.h"
#include "hosts/render/frame_image.h"
#include "hosts/render/png_file.h"
#include "hosts/render/text_dump.h"
#include "hosts/render/text_file.h"
#include "shell/shell.h"

namespace kaleidra {

RunOutcome runProgram(Host& host, const MachineConfig& config,
                      const std::function<void(Program&)>& atEnd) {
    StepService steps(host, config.pace);
    Display display(steps, config.modes);
    display.setObserver(config.observer);
    Console console(steps, display, config.console);
    Program program{display, console};
    RunOutcome outcome;
    try {
        startUp(program);
    } catch (const ProgramEnd& end) {
        outcome.status = end.status();
        outcome.message = end.reason();
    } catch (const ProgramFailure& failure) {
        outcome.status = 1;
        outcome.failed = true;
        outcome.message = failure.what();
        console.showFailure(failure.what());
        host.present(display.frame());
        host.holdFailure(display.frame());
    } catch (const std::exception& error) {
        // Not the program's own failure (out of memory, say), but the run
        // still ends through here so the host is restored.
        outcome.status = 1;
        outcome.failed = true;
        outcome.message = error.what();
    }
    if (atEnd) atEnd(program);
    return outcome;
}

namespace {

std::string writeCapture(const Frame& frame, bool screenshot, const std::string& path) {
    const std::optional<std::string> error = screenshot
                                                 ? writePng(renderFrame(frame), path)
                                                 : writeTextFile(formatTextDump(frame), path);
    return error.value_or("");
}

double localTimeOfDayS() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// An output path whose folder does not exist is a command-line error, found
// before the run rather than after it.
std::optional<std::string> checkOutputFolder(const std::string& path, const char* what) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return std::nullopt;
    return std::string("cannot write ") + what + " " + path + ": folder " + folder.string() +
           " does not exist";
}

// Read errors count as much as a failed open: a folder opens, then reads as
// an empty script. Pipes stay welcome, so the kind of file is not checked.
std::optional<std::string> readKeyFile(const std::string& path, std::string& text) {
    const auto failure = [&path](int error) {
        return "cannot read key script " + path + ": " + std::strerror(error);
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return failure(errno);
    std::string contents;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) return failure(error);
    text = std::move(contents);
    return std::nullopt;
}

}  // namespace

int runKaleidra(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    auto parsed = parseCommandLine(arguments);
    if (auto* error = std::get_if<CommandLineError>(&parsed)) {
        err << "kaleidra: " << error->reason << "\n" << usageText();
        return 2;
    }
    const Options options = std::get<Options>(parsed);
    if (options.help) {
        out << usageText();
        return 0;
    }
    if (options.version) {
        out << "kaleidra " << KALEIDRA_VERSION << "\n";
        return 0;
    }

    std::string scriptText = options.keys.value_or("");
    if (options.keysFile) {
        if (auto error = readKeyFile(*options.keysFile, scriptText)) {
            err << "kaleidra: " << *error << "\n";
            return 2;
        }
    }
    auto script = parseKeyScript(scriptText);
    if (auto* error = std::get_if<KeyScriptError>(&script)) {
        err << "kaleidra: key script, position " << error->position + 1 << ": " << error->reason
            << "\n";
        return 2;
    }
    std::vector<std::pair<std::string, const char*>> outputs;
    if (options.screenshot) outputs.emplace_back(*options.screenshot, "screenshot");
    if (options.textDump) outputs.emplace_back(*options.textDump, "text dump");
    for (const ScriptItem& item : std::get<KeyScript>(script).items) {
        if (const auto* shot = std::get_if<ScriptShot>(&item)) outputs.emplace_back(shot->path, "screenshot");
        if (const auto* text = std::get_if<ScriptTextDump>(&item)) outputs.emplace_back(text->path, "text dump");
    }
    for (const auto& [path, what] : outputs) {
        if (auto error = checkOutputFolder(path, what)) {
            err << "kaleidra: " << *error << "\n";
            return 2;
        }
    }

    Frontend frontend = options.frontend;
    if (frontend == Frontend::Auto) {
        if (windowDisplayPresent()) {
            frontend = Frontend::Window;
        } else if (terminalPresent()) {
            frontend = Frontend::Terminal;
        } else {
            err << "kaleidra: no display and no terminal here; use --frontend headless "
                   "(with --keys or --keys-file) to run without either\n";
            return 2;
        }
    }
    std::unique_ptr<Host> realHost;
    if (frontend != Frontend::Headless) {
        const FrontendSettings settings{options.scale, options.fullscreen};
        std::string error;
        realHost = frontend == Frontend::Window ? openWindowHost(settings, error)
                                                : openTerminalHost(settings, error);
        if (!realHost) {
            err << "kaleidra: " << error << "\n";
            return 2;
        }
    }

    MachineConfig config;
    config.modes = modesOf(options.adapter);
    // Real front ends default to the period pace, the headless one to full speed.
    const double speed = options.speed.value_or(realHost ? 1.0 : 0.0);
    config.pace = speed > 0 ? PaceModel::periodPc(speed) : PaceModel::unpaced();
    config.console.clockStartS = options.clockS.value_or(localTimeOfDayS());
    config.console.fixedSeed = options.seed;

    HeadlessHost headless(std::get<KeyScript>(std::move(script)), options.lingerS, writeCapture);
    Host& host = realHost ? *realHost : headless;
    std::string outputErrors;
    const RunOutcome outcome = runProgram(host, config, [&](Program& program) {
        const Frame frame = program.display.frame();
        if (options.screenshot) outputErrors += writeCapture(frame, true, *options.screenshot);
        if (options.textDump) outputErrors += writeCapture(frame, false, *options.textDump);
    });
    // Restore the terminal (or close the window) before anything is printed,
    // so the messages land on the normal screen.
    realHost.reset();
    if (outcome.failed) err << outcome.message << "\n";
    if (outcome.status == 3) err << "kaleidra: " << outcome.message << "\n";
    outputErrors = headless.captureErrors() + outputErrors;
    if (!outputErrors.empty()) {
        err << outputErrors;
        if (outputErrors.back() != '\n') err << "\n";
        return outcome.status == 0 ? 1 : outcome.status;
    }
    return outcome.status;
}

}  // namespace kaleidra
