#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "machine/failure.h"

namespace kaleidra {

namespace {
constexpr int kScriptUsedUpStatus = 3;
}

HeadlessHost::HeadlessHost(KeyScript script, double lingerS, CaptureWriter writer)
    : script_(std::move(script)), lingerS_(lingerS), writeCapture_(std::move(writer)) {}

void HeadlessHost::pollEvents(EventSink& sink) { deliverDue(sink); }

void HeadlessHost::deliverDue(EventSink& sink) {
    while (next_ < script_.items.size() && !waitingForIdle_ && readyAtS_ <= nowS_) {
        const ScriptItem& item = script_.items[next_++];
        lastItemS_ = nowS_;
        if (const auto* key = std::get_if<KeyEvent>(&item)) {
            sink.pushKey(*key);
        } else if (const auto* wait = std::get_if<ScriptWait>(&item)) {
            readyAtS_ = nowS_ + wait->seconds;
        } else if (std::holds_alternative<ScriptIdle>(item)) {
            waitingForIdle_ = true;
        } else if (const auto* capture = std::get_if<ScriptCapture>(&item)) {
            const Status written = writeCapture_(capture->kind, sink.currentFrame(), capture->path);
            if (!written) captureErrors_.push_back(written.error());
        }
    }
}

bool HeadlessHost::scriptStalled() const {
    return next_ >= script_.items.size() || waitingForIdle_;
}

void HeadlessHost::endScript(const char* reason) { throw ProgramEnd(kScriptUsedUpStatus, reason); }

void HeadlessHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    if (kind == WaitKind::Key) {
        if (waitingForIdle_) {
            waitingForIdle_ = false;
            readyAtS_ = nowS_;
            deliverDue(sink);
            return;
        }
        if (next_ >= script_.items.size()) endScript("the key script is used up");
    }
    double target = deadline;
    if (!scriptStalled()) target = std::min(target, std::max(readyAtS_, nowS_));
    // Nothing in the script can come by time alone: give the program the
    // linger time after the last item, then end the run.
    if (scriptStalled() && target > lastItemS_ + lingerS_) {
        nowS_ = std::max(nowS_, lastItemS_ + lingerS_);
        endScript("the key script's linger time passed");
    }
    nowS_ = std::max(nowS_, target);
    deliverDue(sink);
}

}  // namespace kaleidra
