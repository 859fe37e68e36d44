#include "hosts/script/script_player.h"

#include <utility>

namespace kaleidra {

ScriptPlayer::ScriptPlayer(KeyScript script, CaptureWriter writer)
    : script_(std::move(script)), writeCapture_(std::move(writer)) {}

void ScriptPlayer::deliverDue(double nowS, EventSink& sink) {
    while (!finished() && !heldForIdle_ && readyAtS_ <= nowS) {
        const ScriptItem& item = script_.items[next_++];
        lastItemS_ = nowS;
        if (const auto* key = std::get_if<KeyEvent>(&item)) {
            sink.pushKey(*key);
        } else if (const auto* wait = std::get_if<ScriptWait>(&item)) {
            readyAtS_ = nowS + wait->seconds;
        } else if (std::holds_alternative<ScriptIdle>(item)) {
            heldForIdle_ = true;
        } else if (const auto* capture = std::get_if<ScriptCapture>(&item)) {
            const Status written = writeCapture_(capture->kind, sink.currentFrame(), capture->path);
            if (!written) captureErrors_.push_back(written.error());
        }
    }
}

bool ScriptPlayer::releaseIdle(double nowS, EventSink& sink) {
    if (!heldForIdle_) return false;
    heldForIdle_ = false;
    readyAtS_ = nowS;
    deliverDue(nowS, sink);
    return true;
}

double ScriptPlayer::nextDueS() const { return stalled() ? kForever : readyAtS_; }

}  // namespace kaleidra
