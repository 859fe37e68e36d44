// A key script played into a real front end: on the host's clock, with the
// keys reaching the console, and able to end a failure's hold.

#include "hosts/script/scripted_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/machine.h"

namespace kaleidra::testing {
namespace {

// A host with a clock of its own that a wait moves to its deadline, as a
// real one would when nothing is typed.
class ClockHost : public Host {
public:
    void present(const Frame&) override {}
    void pollEvents(EventSink&) override {}
    void waitEvents(double deadline, WaitKind, EventSink&) override {
        if (deadline == kForever) throw std::runtime_error("a wait that would never end");
        nowS = std::max(nowS, deadline);
    }
    double now() const override { return nowS; }
    void holdFailure(const Frame&) override { heldByItself = true; }

    double nowS = 0;
    bool heldByItself = false;
};

class KeySink : public EventSink {
public:
    void pushKey(const KeyEvent& key) override { keys.push_back(key); }
    std::size_t queuedKeys() const override { return keys.size(); }
    Frame currentFrame() const override { return {}; }
    std::vector<KeyEvent> keys;
};

TEST(ScriptedHost, PlaysItsKeysOnTheHostsClock) {
    ClockHost clock;
    ScriptedHost host(clock, scriptOf("a{wait 2}b"));
    KeySink sink;
    host.pollEvents(sink);
    ASSERT_EQ(sink.keys.size(), 1u);
    host.waitEvents(kForever, WaitKind::Key, sink);
    EXPECT_EQ(clock.nowS, 2);
    ASSERT_EQ(sink.keys.size(), 2u);
    EXPECT_EQ(sink.keys[1], characterKey('b'));
}

TEST(ScriptedHost, AFailuresHoldEndsOnTheScriptsNextKey) {
    const struct {
        const char* script;
        bool heldByTheHost;  // the script has no key left for the hold
        double endS;
    } cases[] = {
        {"{wait 1.5}x", false, 1.5},
        {"{idle}{wait 0.5}x", false, 0.5},
        {"", true, 0},
        {"{wait 1}{text /dev/null}", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ClockHost clock;
        ScriptedHost host(clock, scriptOf(c.script));
        host.holdFailure(Frame{});
        EXPECT_EQ(clock.heldByItself, c.heldByTheHost);
        EXPECT_EQ(clock.nowS, c.endS);
    }
}

}  // namespace
}  // namespace kaleidra::testing
