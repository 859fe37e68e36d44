#include "machine/step_service.h"

#include "machine/failure.h"

namespace kaleidra {

namespace {
constexpr double kRefreshIntervalS = 1.0 / 60.0;
constexpr std::uint8_t kTrapStates = kShift | kCtrl | kAlt | kNumLock | kCapsLock;
}  // namespace

PaceModel PaceModel::periodPc(double speed) {
    // Fitted to how long the effects took on a period PC. A drawing call is
    // dominated by the interpreter's own work, so the operation cost sets
    // most timings: the galaxy's 1257 short lines take about 2.1 s and the
    // random bitmap's 2665 boxes about 4.7 s. The swirl's flood fills write
    // some 4.7 million pixels, which the pixel cost turns into about 11 s.
    PaceModel pace;
    pace.operationCostS = 1.65e-3;
    pace.pixelCostS = 2.2e-6;
    pace.lightCostS = 0.02e-3;
    pace.speed = speed;
    return pace;
}

StepService::StepService(Host& host, PaceModel pace) : host_(host), pace_(pace) {}

void StepService::step() {
    ++operationNumber_;
    endIfEscapePending();
    host_.pollEvents(*this);
    endIfEscapePending();
    if (host_.now() - lastPresentS_ >= kRefreshIntervalS) presentIfChanged();
}

// Apart, so that the check every step makes needs no stack guard.
[[gnu::cold, gnu::noinline]] void StepService::endOnEscape() { throw ProgramEnd(0, "Esc"); }

void StepService::chargeDrawing(long pixelsWritten) {
    charge(pace_.operationCostS + pace_.pixelCostS * static_cast<double>(pixelsWritten));
}

void StepService::chargeLight() { charge(pace_.lightCostS); }

void StepService::charge(double costS) {
    if (pace_.speed <= 0.0 || costS <= 0.0) return;
    const double hostNow = host_.now();
    // Time lost to slow drawing is not banked: the pace never catches up in
    // a burst.
    if (paceTimeS_ < hostNow) paceTimeS_ = hostNow;
    paceTimeS_ += costS / pace_.speed;
    if (paceTimeS_ - hostNow > host_.paceSlackS()) sleepUntil(paceTimeS_, WaitKind::Pace);
}

void StepService::sleepUntil(double deadline, WaitKind kind) {
    presentIfChanged();
    // A wait for a key is over as soon as one is queued; any wait is over
    // once the Esc trap has sprung, so the step after it ends the program.
    while (host_.now() < deadline && !escapePending_ &&
           !(kind == WaitKind::Key && !keys_.empty())) {
        host_.waitEvents(deadline, kind, *this);
    }
}

std::optional<KeyEvent> StepService::takeKey() {
    if (keys_.empty()) return std::nullopt;
    KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

KeyEvent StepService::waitForKey(bool endOnEscape) {
    if (keys_.empty()) {
        presentIfChanged();
        while (keys_.empty()) host_.waitEvents(kForever, WaitKind::Key, *this);
    }
    KeyEvent key = *takeKey();
    if (endOnEscape) endIfEscapePending();
    return key;
}

void StepService::presentIfChanged() {
    if (frameSource_ == nullptr) return;
    lastPresentS_ = host_.now();
    // Waits present again and again; an unchanged frame is not even built.
    if (frameSource_->frameVersion() == presentedVersion_) return;
    const Frame frame = frameSource_->frame();
    presentedVersion_ = frame.version;
    host_.present(frame);
}

void StepService::pushKey(const KeyEvent& key) {
    if (trapArmed_ && key.scanCode == scan::kEsc && (key.modifiers & kTrapStates) == 0) {
        escapePending_ = true;
        return;
    }
    keys_.push_back(key);
}

Frame StepService::currentFrame() const { return frameSource_ ? frameSource_->frame() : Frame{}; }

}  // namespace kaleidra
