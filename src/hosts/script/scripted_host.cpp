#include "hosts/script/scripted_host.h"

#include <algorithm>
#include <utility>

#include "machine/failure.h"

namespace kaleidra {

namespace {

// Where keys go while a failure is held: any key ends the hold.
class HoldSink : public EventSink {
public:
    explicit HoldSink(const Frame& frame) : frame_(frame) {}
    void pushKey(const KeyEvent&) override { keyCame = true; }
    std::size_t queuedKeys() const override { return 0; }
    Frame currentFrame() const override { return frame_; }

    bool keyCame = false;

private:
    const Frame& frame_;
};

}  // namespace

ScriptedHost::ScriptedHost(Host& host, KeyScript script, ScreenRecordings* recordings,
                           ScriptPlayer::CaptureWriter writer)
    : ForwardingHost(host), player_(std::move(script), std::move(writer), recordings) {}

void ScriptedHost::pollEvents(EventSink& sink) {
    inner().pollEvents(sink);
    player_.deliverDue(inner().now(), sink);
}

void ScriptedHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    if (kind == WaitKind::Key && player_.releaseIdle(inner().now(), sink)) return;
    // Woken in time for the script's next item, as for a key typed then.
    inner().waitEvents(std::min(deadline, player_.nextDueS(sink)), kind, sink);
    player_.deliverDue(inner().now(), sink);
}

void ScriptedHost::holdFailure(const Frame& frame) {
    HoldSink sink(frame);
    try {
        // The hold is a wait for a key: an {idle} lets the script go on.
        player_.releaseIdle(inner().now(), sink);
        while (!sink.keyCame && !player_.finished()) {
            inner().waitEvents(player_.nextDueS(sink), WaitKind::Key, sink);
            player_.deliverDue(inner().now(), sink);
            if (player_.heldForIdle()) player_.releaseIdle(inner().now(), sink);
        }
    } catch (const ProgramEnd&) {
        return;  // the window was closed, or a signal came: the hold is over
    }
    if (!sink.keyCame) inner().holdFailure(frame);
}

}  // namespace kaleidra
