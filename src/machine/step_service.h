#pragma once
// The one yield point of the emulated machine. Every display and console
// operation is a step: it pumps the host's events, serves the Esc trap, lets
// the host present a frame when one is due and charges the emulated cost of
// the work. Every wait blocks in the host, so waiting costs no CPU.

#include <cstdint>
#include <deque>
#include <optional>

#include "machine/adapter/frame.h"
#include "machine/console/key_event.h"
#include "machine/host.h"

namespace kaleidra {

// Emulated cost of the work, so that effects run at the pace of a period PC.
// `speed` divides every cost; 0 means as fast as possible.
struct PaceModel {
    double operationCostS = 0.0;  // a drawing operation or printed text
    double pixelCostS = 0.0;      // each pixel written
    double lightCostS = 0.0;      // a key poll, a clock reading
    double speed = 0.0;

    static PaceModel periodPc(double speed);
    static PaceModel unpaced() { return {}; }
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual Frame frame() const = 0;
    // The version frame() would carry, without building the frame.
    virtual std::uint64_t frameVersion() const = 0;
};

class StepService : public EventSink {
public:
    StepService(Host& host, PaceModel pace);

    void attachFrameSource(const FrameSource* source) { frameSource_ = source; }

    // Starts an operation: events, the Esc trap, presenting.
    void step();
    // Charges the emulated cost of a finished operation.
    void chargeDrawing(long pixelsWritten);
    void chargeLight();

    // Keyboard. Keys the Esc trap takes never reach the queue.
    void armEscapeTrap() { trapArmed_ = true; }
    std::optional<KeyEvent> takeKey();
    // Blocks until a key other than the trap key arrives and returns it; an
    // Esc pressed meanwhile ends the program before the key is used.
    KeyEvent waitForKey(bool endOnEscape = true);
    void endIfEscapePending() {
        if (escapePending_) [[unlikely]]
            endOnEscape();
    }

    double now() const { return host_.now(); }
    // Blocks until the host's time reaches `deadline` (or an event arrives).
    void sleepUntil(double deadline, WaitKind kind);

    // Numbers operations, so a caller can tell that nothing ran between two
    // of its own (a loop that only reads the clock or polls the keyboard).
    std::uint64_t operationNumber() const { return operationNumber_; }

    void presentIfChanged();

    void pushKey(const KeyEvent& key) override;
    std::size_t queuedKeys() const override { return keys_.size(); }
    Frame currentFrame() const override;

private:
    [[noreturn]] static void endOnEscape();
    void charge(double costS);

    Host& host_;
    PaceModel pace_;
    const FrameSource* frameSource_ = nullptr;
    std::deque<KeyEvent> keys_;
    bool trapArmed_ = false;
    bool escapePending_ = false;
    std::uint64_t operationNumber_ = 0;
    double paceTimeS_ = 0.0;
    double lastPresentS_ = -1.0;
    std::uint64_t presentedVersion_ = ~0ull;
};

}  // namespace kaleidra
