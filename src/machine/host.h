#pragma once
// A front end: shows frames and feeds keys. Kept as small as a platform
// backend; everything else lives in the emulated machine.

#include <cstddef>
#include <limits>

#include "machine/adapter/frame.h"
#include "machine/console/key_event.h"

namespace kaleidra {

// Where a host delivers what happens outside the program.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void pushKey(const KeyEvent& key) = 0;
    // How many keys wait in the queue, unread.
    virtual std::size_t queuedKeys() const = 0;
    // The screen as it is now, for hosts that save it on their own (a
    // screenshot key, a scripted screenshot).
    virtual Frame currentFrame() const = 0;
    // The user clicked or touched the screen: nothing the program reads,
    // but as much a sign of someone there as a key (attract mode ends).
    virtual void pushClick() {}
};

enum class WaitKind {
    Pace,   // emulated drawing time runs ahead of the host's time
    Clock,  // the program reads the clock until it moves on
    Key,    // the program waits for a key with none queued
};

inline constexpr double kForever = std::numeric_limits<double>::infinity();

class Host {
public:
    virtual ~Host() = default;

    // Show the frame. Called at most at the display's refresh rate, and
    // always before the program blocks.
    virtual void present(const Frame& frame) = 0;

    // Move pending keyboard and window events into the sink. Cheap when
    // nothing is pending; may end the program (window closed).
    virtual void pollEvents(EventSink& sink) = 0;

    // Block until an event arrives or the host's time reaches `deadline`
    // (kForever: only an event ends it). Events go to the sink.
    virtual void waitEvents(double deadline, WaitKind kind, EventSink& sink) = 0;

    // The host's time line in seconds from its start: real or virtual.
    virtual double now() const = 0;

    // The program failed and its message is on the screen: keep showing it
    // until the user has seen it (a window waits for a key or a close).
    virtual void holdFailure(const Frame& frame) { (void)frame; }

    // How far emulated time may run ahead of `now()` before the pace waits;
    // a real host waits in slices, a virtual time line exactly.
    virtual double paceSlackS() const { return 0.0; }
};

// A host that passes every call on to another. Decorators (a key script
// played in, signals served) derive from it and override only what they
// add, so a call the port gains later is never silently left out.
class ForwardingHost : public Host {
public:
    explicit ForwardingHost(Host& inner) : inner_(inner) {}

    void present(const Frame& frame) override { inner_.present(frame); }
    void pollEvents(EventSink& sink) override { inner_.pollEvents(sink); }
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override {
        inner_.waitEvents(deadline, kind, sink);
    }
    double now() const override { return inner_.now(); }
    void holdFailure(const Frame& frame) override { inner_.holdFailure(frame); }
    double paceSlackS() const override { return inner_.paceSlackS(); }

protected:
    Host& inner() const { return inner_; }

private:
    Host& inner_;
};

}  // namespace kaleidra
