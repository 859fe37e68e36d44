#include "hosts/recording/screen_recordings.h"

#include <algorithm>

#include "hosts/presentation/blink_phase.h"

namespace kaleidra {

ScreenRecordings::ScreenRecordings(GifShape shape) : shape_(shape) {}

Result<ScreenRecordings::Id> ScreenRecordings::add(const std::string& path) {
    Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(path, shape_);
    if (!gif) return gif.error();
    running_.push_back({nextId_, std::move(*gif)});
    return nextId_++;
}

Result<ScreenRecordings::Id> ScreenRecordings::start(const std::string& path, const Frame& current,
                                                     double nowS) {
    Result<Id> id = add(path);
    if (id) show(running_.back(), current, nowS);
    return id;
}

Result<ScreenRecordings::Id> ScreenRecordings::startWithNextFrame(const std::string& path) {
    return add(path);
}

ScreenRecordings::Running* ScreenRecordings::find(Id id) {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [id](const Running& running) { return running.id == id; });
    return found == running_.end() ? nullptr : &*found;
}

const ScreenRecordings::Running* ScreenRecordings::find(Id id) const {
    return const_cast<ScreenRecordings*>(this)->find(id);
}

bool ScreenRecordings::running(Id id) const { return find(id) != nullptr; }

const std::string& ScreenRecordings::path(Id id) const {
    static const std::string none;
    const Running* running = find(id);
    return running ? running->gif->path() : none;
}

void ScreenRecordings::advanceBlink(Running& running, double nowS, bool atTheEnd) {
    if (running.blinks && running.gif->started()) {
        for (double turnS = nextBlinkTurn(running.lastS); atTheEnd ? turnS < nowS : turnS <= nowS;
             turnS = nextBlinkTurn(turnS)) {
            running.gif->turnBlink(blinkLitAt(turnS), turnS);
        }
    }
    running.lastS = std::max(running.lastS, nowS);
}

void ScreenRecordings::show(Running& running, const Frame& frame, double nowS) {
    advanceBlink(running, nowS);
    running.gif->show(frame, blinkLitAt(nowS), nowS);
    running.blinks = frameBlinks(frame);
    running.lastS = nowS;
}

void ScreenRecordings::present(const Frame& frame, double nowS) {
    for (Running& running : running_) show(running, frame, nowS);
}

Status ScreenRecordings::finish(Running& running, double nowS, bool withTheRun) {
    Status finished = running.gif->finish(nowS, withTheRun);
    if (finished && finished_) finished_(running.gif->path());
    return finished;
}

Status ScreenRecordings::stop(Id id, double nowS) {
    Running* running = find(id);
    if (running == nullptr) return done();
    advanceBlink(*running, nowS, true);
    const Status finished = finish(*running, nowS, false);
    running_.erase(running_.begin() + (running - running_.data()));
    return finished;
}

std::vector<Error> ScreenRecordings::stopAll(const Frame& screenNow, double nowS) {
    std::vector<Error> errors;
    for (Running& running : running_) {
        advanceBlink(running, nowS, true);
        running.gif->show(screenNow, blinkLitAt(nowS), nowS);
        if (Status finished = finish(running, nowS, true); !finished) {
            errors.push_back(finished.error());
        }
    }
    running_.clear();
    return errors;
}

}  // namespace kaleidra
