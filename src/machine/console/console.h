#pragma once
// The emulated PC console: text output and cursor, line and key input,
// number conversion, the Esc trap, the time of day and random numbers. Every
// public operation is one step of the machine; a wait for a key or an entry
// is a single step.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/adapter/display.h"
#include "machine/console/parse_number.h"
#include "machine/console/random.h"
#include "machine/step_service.h"

namespace kaleidra {

struct ConsoleConfig {
    double clockStartS = 0.0;         // time of day at the start of the host's time line
    std::optional<double> fixedSeed;  // used instead of whatever seedRandom is given
};

class Console {
public:
    static constexpr double kTicksPerSecond = 1193180.0 / 65536.0;  // about 18.2065

    Console(StepService& steps, Display& display, ConsoleConfig config);

    void clearScreen();
    void setTextWidth(double columns);
    // 1-based; the cursor switch is left as it is when omitted.
    void locate(double row, double column, std::optional<bool> cursorOn = std::nullopt);
    void printText(std::string_view text, bool endLine);

    std::string inputLine(std::string_view prompt, bool addQuestionMark);
    float inputNumber(std::string_view prompt, bool addQuestionMark);

    std::string waitKey();
    std::string pollKey();
    int readScreenChar(double row, double column);

    float secondsSinceMidnight();
    float randomUnit();
    void seedRandom(double seed);

    void armEscapeTrap();
    [[noreturn]] void endProgram();

    // Puts a failure message on the screen as the program's own text. Not a
    // step: the program is already ending.
    void showFailure(std::string_view message);

private:
    void writeText(std::string_view text);
    void newLine();
    std::string readEntry(std::string_view prompt, bool addQuestionMark);

    // The clock's tick on the host's time line, counted from midnight.
    struct ClockReading {
        long long day = 0;
        long long tick = 0;
        long long absoluteTick() const { return day * 10000000LL + tick; }
    };
    ClockReading readClock() const;
    // Sleeps until the clock's next tick (or an event), then serves Esc.
    void sleepToNextTick(WaitKind kind);
    void eraseEcho(std::size_t count);

    StepService& steps_;
    Display& display_;
    ConsoleConfig config_;
    RandomGenerator random_;

    // Where each echoed character of the entry being typed stands, and how
    // often the screen had scrolled then, so Backspace finds it again.
    struct EchoCell {
        int row, column;
        std::uint64_t scrolls;
    };
    std::vector<EchoCell> echo_;
    std::uint64_t scrolls_ = 0;

    // A loop that does nothing but read the clock, or poll an empty keyboard,
    // must not spin: it sleeps until the clock's next tick.
    std::uint64_t lastClockOperation_ = 0;
    long long lastClockTick_ = -1;
    long long sequenceDay_ = 0;
    std::uint64_t lastEmptyPollOperation_ = 0;
};

}  // namespace kaleidra
