/*
 * Runs any number of GIF recordings side by side, passing on the frames shown and the blink turns
 * that fall between them. A recording enters the list through add and leaves it in stop or
 * stopAll, before the listener hears of its file. Times go forward: lastS marks how far a
 * recording's blinking has been told, and advanceBlink catches up from there before a new frame or
 * the end is passed on.
 */
#include "hosts/recording/screen_recordings.h"

#include <algorithm>

#include "render/blink_phase.h"

namespace kaleidra {

ScreenRecordings::ScreenRecordings(GifShape shape) : shape_(shape) {}

Result<ScreenRecordings::Id> ScreenRecordings::add(const std::string& path) {
    Result<std::unique_ptr<GifRecorder>> gif = GifRecorder::create(path, shape_);
    if (!gif) return gif.error();
    running_.push_back({nextId_, std::move(*gif)});
    // A failed create returns earlier, so it neither uses up an id nor leaves an entry behind.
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
        // While running, a turn at exactly nowS counts; at the end it does not. With a turn at 2.0
        // and nowS 2.0, a frame change passes it on and a stop leaves it out.
        for (double turnS = nextBlinkTurn(running.lastS); atTheEnd ? turnS < nowS : turnS <= nowS;
             turnS = nextBlinkTurn(turnS)) {
            running.gif->turnBlink(blinkLitAt(turnS), turnS);
        }
    }
    running.lastS = std::max(running.lastS, nowS);
}

void ScreenRecordings::show(Running& running, const Frame& frame, double nowS) {
    // Must come before blinks is replaced: the turns up to nowS belong to the frame shown until
    // now, not to the new one.
    advanceBlink(running, nowS);
    running.gif->show(frame, blinkLitAt(nowS), nowS);
    running.blinks = frameBlinks(frame);
    running.lastS = nowS;
}

void ScreenRecordings::present(const Frame& frame, double nowS) {
    for (Running& running : running_) show(running, frame, nowS);
}

void ScreenRecordings::tellFinished(const std::vector<std::string>& paths) const {
    if (!finished_) return;
    for (const std::string& path : paths) finished_(path);
}

Status ScreenRecordings::stop(Id id, double nowS) {
    Running* running = find(id);
    // An unknown or already stopped id counts as success, and no listener is told.
    if (running == nullptr) return done();
    advanceBlink(*running, nowS, true);
    const Status finished = running->gif->finish(nowS, false);
    // Copied, because the erase below destroys the recorder that holds it.
    const std::string path = running->gif->path();
    // Ended before anyone hears of it: a listener sees it no longer running.
    running_.erase(running_.begin() + (running - running_.data()));
    if (finished) tellFinished({path});
    return finished;
}

std::vector<Error> ScreenRecordings::stopAll(const Frame& screenNow, double nowS) {
    std::vector<Error> errors;
    std::vector<std::string> finished;
    for (Running& running : running_) {
        advanceBlink(running, nowS, true);
        running.gif->show(screenNow, blinkLitAt(nowS), nowS);
        if (Status ended = running.gif->finish(nowS, true); ended) {
            finished.push_back(running.gif->path());
        } else {
            // A failure is collected rather than returned, so the remaining recordings still get
            // finished.
            errors.push_back(ended.error());
        }
    }
    running_.clear();
    tellFinished(finished);
    return errors;
}

}  // namespace kaleidra
