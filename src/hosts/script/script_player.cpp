/*
 * Plays script items in order as their time comes, handing keys to the sink and captures and
 * recordings to their writers. next_ and nextCode_ mark the place reached, and three things hold
 * the script there: a time still ahead, an idle waiting for releaseIdle, and a full key queue.
 * Errors of captures and recordings are collected while the script goes on.
 */
#include "hosts/script/script_player.h"

#include <utility>

namespace kaleidra {

namespace {

// Keys typed ahead wait in the console's queue, a keyboard buffer far
// larger than any program reads ahead; the rest of a long script follows
// as the program takes them.
constexpr std::size_t kTypeAheadKeys = 4096;

bool isKey(const ScriptItem& item) {
    return std::holds_alternative<KeyEvent>(item) || std::holds_alternative<ScriptText>(item);
}

}  // namespace

ScriptPlayer::ScriptPlayer(KeyScript script, CaptureWriter writer, ScreenRecordings* recordings)
    : script_(std::move(script)), writeCapture_(std::move(writer)), recordings_(recordings) {}

void ScriptPlayer::deliverDueItems(double nowS, EventSink& sink) {
    // Tested again after each item, as an item can close the gate itself: a wait of 2 played at
    // 3.0 sets the time to 5.0 and ends the loop.
    while (!finished() && !heldForIdle_ && readyAtS_ <= nowS && !backlogged(sink)) {
        const ScriptItem& item = script_.items[next_];
        lastItemS_ = nowS;
        if (const auto* text = std::get_if<ScriptText>(&item)) {
            while (nextCode_ < text->codes.size() && sink.queuedKeys() < kTypeAheadKeys) {
                sink.pushKey(characterKey(static_cast<std::uint8_t>(text->codes[nextCode_++])));
            }
            // Leaves next_ on this item, so a later call resumes at nextCode_. Of 5000 codes, an
            // empty queue that nobody reads takes 4096, and 904 wait.
            if (nextCode_ < text->codes.size()) return;
            nextCode_ = 0;
            ++next_;
            continue;
        }
        ++next_;
        if (const auto* key = std::get_if<KeyEvent>(&item)) {
            sink.pushKey(*key);
        } else if (const auto* wait = std::get_if<ScriptWait>(&item)) {
            readyAtS_ = nowS + wait->seconds;
        } else if (std::holds_alternative<ScriptIdle>(item)) {
            heldForIdle_ = true;
        } else if (const auto* capture = std::get_if<ScriptCapture>(&item)) {
            const Status written = writeCapture_(capture->kind, sink.currentFrame(), capture->path);
            if (!written) captureErrors_.push_back(written.error());
        } else if (const auto* start = std::get_if<ScriptRecord>(&item)) {
            record(start, nowS, sink);
        } else if (std::holds_alternative<ScriptStop>(item)) {
            record(nullptr, nowS, sink);
        }
    }
}

// Ends the script's recording, if one runs, and starts the one `start` names.
void ScriptPlayer::record(const ScriptRecord* start, double nowS, EventSink& sink) {
    if (recordings_ == nullptr) return;
    if (recording_) {
        const Status stopped = recordings_->stop(*recording_, nowS);
        if (!stopped) captureErrors_.push_back(stopped.error());
        // Forgotten even if stopping failed, because stop drops the recording either way.
        recording_.reset();
    }
    if (start == nullptr) return;
    Result<ScreenRecordings::Id> started =
        recordings_->start(start->path, sink.currentFrame(), nowS);
    if (started) {
        recording_ = *started;
    } else {
        captureErrors_.push_back(started.error());
    }
}

bool ScriptPlayer::releaseIdle(double nowS, EventSink& sink) {
    if (!heldForIdle_) return false;
    heldForIdle_ = false;
    // Time spent idle does not count: a wait after the idle is measured from nowS.
    readyAtS_ = nowS;
    deliverDue(nowS, sink);
    return true;
}

bool ScriptPlayer::backlogged(const EventSink& sink) const {
    // A full queue holds back keys alone; a wait, capture or recording next in line still plays.
    return !finished() && isKey(script_.items[next_]) && sink.queuedKeys() >= kTypeAheadKeys;
}

bool ScriptPlayer::stalled(const EventSink& sink) const {
    return finished() || heldForIdle_ || backlogged(sink);
}

double ScriptPlayer::nextDueS(const EventSink& sink) const {
    return stalled(sink) ? kForever : readyAtS_;
}

}  // namespace kaleidra
