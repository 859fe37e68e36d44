#pragma once
// Runs the whole program headless, in process, from a key script, and keeps
// what the tests look at: the captures the script asked for, the screen at
// the end, the program's state, the time line.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/adapter/display.h"
#include "machine/adapter/frame.h"
#include "machine/adapter/modes.h"
#include "program/program.h"

namespace kaleidra::testing {

// A frame with its own copy of the pixels and cells.
struct FrameCopy {
    int mode = 0;
    bool isText = true;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::array<Rgb, 256> palette{};
    int rows = 0, columns = 0;
    std::vector<TextCell> cells;
    bool cursorVisible = false;
    int cursorRow = 0, cursorColumn = 0;  // 1-based
    double timeS = 0;                     // on the time line, when it was taken

    static FrameCopy of(const Frame& frame, double timeS);
    // A frame that shows this copy, valid while the copy lives.
    Frame view() const;
    std::uint8_t at(int x, int y) const { return pixels[y * width + x]; }
    TextCell cell(int row, int column) const {
        return cells[(row - 1) * columns + (column - 1)];
    }                                    // 1-based
    std::string rowText(int row) const;  // 1-based, raw CP437 bytes
    std::string textDump() const;
    long count(std::uint8_t attribute) const;
};

struct RunSetup {
    RunSetup(std::string keys = {}) : script(std::move(keys)) {}  // NOLINT: runHeadless({"..."})

    std::string script;
    std::optional<ModeSet> modes;  // default: the adapter's
    Adapter adapter = Adapter::Vga;
    double speed = 0;                  // 0: unpaced
    std::optional<double> seed = 1.0;  // nothing: seeded from the clock
    double clockS = 10 * 3600;
    double lingerS = 60;
    DrawObserver* observer = nullptr;
};

struct RunResult {
    int status = -1;
    bool failed = false;
    std::string message;
    std::map<std::string, FrameCopy> captures;  // by the name in {shot NAME} or {text NAME}
    FrameCopy last;                             // the screen when the run ended
    SharedState shared;
    DispatchValues stored;
    double endTimeS = 0;

    const FrameCopy& capture(const std::string& name) const;
};

RunResult runHeadless(const RunSetup& setup);

}  // namespace kaleidra::testing
