/*
 * Runs the program on a headless host fed by a parsed key script, and gathers its captures, last
 * screen, state and outcome in one result. A Frame only points at its pixels and cells, so
 * FrameCopy duplicates them when the frame is taken and can present them as a Frame again for the
 * text dump.
 */
#include "support/harness.h"

#include <stdexcept>

#include "app/run_program.h"
#include "capture/text_dump.h"
#include "hosts/headless/headless_host.h"
#include "hosts/script/key_script.h"

namespace kaleidra::testing {

FrameCopy FrameCopy::of(const Frame& frame, double timeS) {
    FrameCopy copy;
    copy.mode = frame.mode;
    copy.isText = frame.isText;
    copy.width = frame.width;
    copy.height = frame.height;
    // A frame without pixels leaves this vector empty, which view() turns back into a null
    // pointer.
    if (frame.pixels) copy.pixels.assign(frame.pixels, frame.pixels + frame.width * frame.height);
    copy.palette = frame.palette;
    copy.rows = frame.textRows;
    copy.columns = frame.textColumns;
    copy.cells.assign(frame.cells, frame.cells + frame.textRows * frame.textColumns);
    copy.cursorVisible = frame.cursorVisible;
    // The frame counts the cursor from 0 and the copy from 1, so view() has to take the 1 off
    // again.
    copy.cursorRow = frame.cursorRow + 1;
    copy.cursorColumn = frame.cursorColumn + 1;
    copy.timeS = timeS;
    return copy;
}

std::string FrameCopy::rowText(int row) const {
    std::string text;
    for (int c = 1; c <= columns; ++c) text += static_cast<char>(cell(row, c).code);
    return text;
}

Frame FrameCopy::view() const {
    Frame frame;
    frame.mode = mode;
    frame.isText = isText;
    frame.width = width;
    frame.height = height;
    frame.pixels = pixels.empty() ? nullptr : pixels.data();
    frame.palette = palette;
    frame.textRows = rows;
    frame.textColumns = columns;
    frame.cells = cells.data();
    frame.cursorVisible = cursorVisible;
    frame.cursorRow = cursorRow - 1;
    frame.cursorColumn = cursorColumn - 1;
    return frame;
}

std::string FrameCopy::textDump() const { return formatTextDump(view()); }

long FrameCopy::count(std::uint8_t attribute) const {
    long n = 0;
    for (const std::uint8_t p : pixels) n += p == attribute;
    return n;
}

const FrameCopy& RunResult::capture(const std::string& name) const {
    const auto found = captures.find(name);
    // An unknown name throws, so a test does not go on with an empty picture.
    if (found == captures.end()) throw std::runtime_error("no capture named " + name);
    return found->second;
}

RunResult runHeadless(const RunSetup& setup) {
    auto parsed = parseKeyScript(setup.script);
    if (!parsed) {
        throw std::runtime_error("bad key script at " + std::to_string(parsed.error().position) +
                                 ": " + parsed.error().reason);
    }
    RunResult result;
    // The callback needs the host's clock but is itself an argument of the host's constructor. It
    // therefore goes through this pointer, which is set as soon as the host exists.
    HeadlessHost* hostPointer = nullptr;
    HeadlessHost host(std::move(*parsed), setup.lingerS,
                      [&](CaptureKind, const Frame& frame, const std::string& name) {
                          // A second capture under the same name replaces the first.
                          result.captures[name] = FrameCopy::of(frame, hostPointer->now());
                          return done();
                      });
    hostPointer = &host;
    MachineConfig config;
    config.modes = setup.modes.value_or(modesOf(setup.adapter));
    config.pace = setup.speed > 0 ? PaceModel::periodPc(setup.speed) : PaceModel::unpaced();
    config.console.clockStartS = setup.clockS;
    config.console.fixedSeed = setup.seed;
    config.observer = setup.observer;
    // The program is reached only through this callback, so its screen and state are copied out
    // here.
    const RunOutcome outcome = runProgram(host, config, [&](Program& program) {
        result.last = FrameCopy::of(program.display.frame(), host.now());
        result.shared = program.shared;
        result.stored = program.stored;
    });
    result.status = outcome.status;
    result.failed = outcome.failed;
    result.message = outcome.message;
    result.endTimeS = host.now();
    return result;
}

}  // namespace kaleidra::testing
