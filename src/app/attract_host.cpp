#include "app/attract_host.h"

#include <algorithm>
#include <utility>

#include "hosts/script/key_script.h"
#include "machine/failure.h"

namespace kaleidra {

namespace {

KeyScript scriptOf(const std::string& keys) {
    Result<KeyScript, KeyScriptError> script = parseKeyScript(keys);
    // The texts are made by attract_script.cpp, never typed by a user.
    return script ? std::move(*script) : KeyScript{};
}

}  // namespace

// Where the inner host's events go while attract mode plays: the user's
// keys and clicks do not reach the program, they stop attract mode.
class AttractHost::UserWatch : public EventSink {
public:
    explicit UserWatch(EventSink& sink) : sink_(sink) {}
    void pushKey(const KeyEvent&) override { came = true; }
    void pushClick() override { came = true; }
    std::size_t queuedKeys() const override { return sink_.queuedKeys(); }
    Frame currentFrame() const override { return sink_.currentFrame(); }

    bool came = false;

private:
    EventSink& sink_;
};

AttractHost::AttractHost(Host& host, AttractSettings settings)
    : ForwardingHost(host),
      settings_(settings),
      cycles_(attractEntries(settings.adapter), settings.order, settings.seed) {
    cycle_ = cycles_.next();
    if (!cycle_.empty()) steps_ = attractSteps(*cycle_.front(), settings_.pace);
    player_ = std::make_unique<ScriptPlayer>(scriptOf(steps_.empty() ? "" : steps_.front().keys));
}

void AttractHost::startStep(std::size_t index, EventSink& sink) {
    stepIndex_ = index;
    player_ = std::make_unique<ScriptPlayer>(scriptOf(steps_[index].keys));
    player_->deliverDue(inner().now(), sink);
}

bool AttractHost::advance(EventSink& sink) {
    while (player_->finished() && !exhausted_) {
        if (state_ == State::Returning) {
            exhausted_ = true;
        } else if (stepIndex_ + 1 < steps_.size()) {
            startStep(stepIndex_ + 1, sink);
        } else if (entryIndex_ + 1 < cycle_.size()) {
            steps_ = attractSteps(*cycle_[++entryIndex_], settings_.pace);
            startStep(0, sink);
        } else if (++cyclesPlayed_ == settings_.cycles || cycle_.empty()) {
            exhausted_ = true;
        } else {
            cycle_ = cycles_.next();
            entryIndex_ = 0;
            steps_ = attractSteps(*cycle_.front(), settings_.pace);
            startStep(0, sink);
        }
    }
    return !exhausted_;
}

void AttractHost::returnToMenu(EventSink& sink) {
    const std::string keys =
        cycle_.empty() || entryIndex_ >= cycle_.size()
            ? std::string()
            : attractReturnKeys(*cycle_[entryIndex_], steps_, stepIndex_, player_->finished());
    state_ = State::Returning;
    exhausted_ = false;
    player_ = std::make_unique<ScriptPlayer>(scriptOf(keys));
    player_->deliverDue(inner().now(), sink);
}

// After the inner host has had its say: a user who came stops attract mode,
// and whatever is due is played.
void AttractHost::afterInner(bool userCame, EventSink& sink) {
    if (state_ == State::Playing && userCame && settings_.userStops) returnToMenu(sink);
    advance(sink);
    player_->deliverDue(inner().now(), sink);
}

void AttractHost::pollEvents(EventSink& sink) {
    if (state_ == State::Over) return inner().pollEvents(sink);
    UserWatch watch(sink);
    inner().pollEvents(watch);
    afterInner(watch.came, sink);
}

void AttractHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    if (state_ == State::Over) return inner().waitEvents(deadline, kind, sink);
    if (kind == WaitKind::Key && sink.queuedKeys() == 0) {
        if (!advance(sink)) {
            // Everything played and the program waits for a key: at its
            // menu, which is where a return leaves it and a cycle ends.
            if (state_ == State::Playing) throw ProgramEnd(0, "attract mode played its cycles");
            state_ = State::Over;
            return inner().waitEvents(deadline, kind, sink);
        }
        if (player_->releaseIdle(inner().now(), sink)) return;
    }
    UserWatch watch(sink);
    // Woken in time for the script's next item, as for a key typed then.
    inner().waitEvents(std::min(deadline, player_->nextDueS(sink)), kind, watch);
    afterInner(watch.came, sink);
}

}  // namespace kaleidra
