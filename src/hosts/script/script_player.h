#pragma once
// Plays a key script into a running program, on whatever time line its host
// keeps: keys go to the console like typed ones, `{wait}` holds what follows
// for a while, `{idle}` until the program waits for a key, and captures are
// written and recordings started and stopped as the script reaches them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/capture.h"
#include "hosts/recording/screen_recordings.h"
#include "hosts/script/key_script.h"
#include "machine/host.h"

namespace kaleidra {

class ScriptPlayer {
public:
    // Writes a `{shot}` or `{text}` capture.
    using CaptureWriter =
        std::function<Status(CaptureKind kind, const Frame& frame, const std::string& path)>;

    // `recordings` (if any) takes the script's `{record}` and `{stop}`.
    explicit ScriptPlayer(KeyScript script, CaptureWriter writer = writeCapture,
                          ScreenRecordings* recordings = nullptr);

    // Plays every item due at `nowS`. Every step of the program asks, and
    // mostly nothing is due: that is told here.
    void deliverDue(double nowS, EventSink& sink) {
        if (!finished() && !heldForIdle_ && readyAtS_ <= nowS) deliverDueItems(nowS, sink);
    }
    // The program waits for a key and none is queued. If an `{idle}` holds
    // the script, it lets the items after it go on from `nowS` and returns
    // true.
    bool releaseIdle(double nowS, EventSink& sink);

    bool finished() const { return next_ >= script_.items.size(); }
    // Nothing more can come by time alone: every item played, an `{idle}`
    // holds the rest, or the keys typed ahead wait for the program to read
    // them.
    bool stalled(const EventSink& sink) const;
    bool heldForIdle() const { return heldForIdle_; }
    // When the next item is due; kForever when the script is stalled.
    double nextDueS(const EventSink& sink) const;
    // When the last item was played.
    double lastItemS() const { return lastItemS_; }

    // The captures and recordings that could not be written.
    const std::vector<Error>& captureErrors() const { return captureErrors_; }

private:
    void deliverDueItems(double nowS, EventSink& sink);
    bool backlogged(const EventSink& sink) const;
    void record(const ScriptRecord* record, double nowS, EventSink& sink);

    KeyScript script_;
    CaptureWriter writeCapture_;
    ScreenRecordings* recordings_;
    std::optional<ScreenRecordings::Id> recording_;  // the one the script started
    std::size_t next_ = 0;
    std::size_t nextCode_ = 0;  // within a ScriptText item
    double readyAtS_ = 0.0;     // the next item may come from this time on
    bool heldForIdle_ = false;
    double lastItemS_ = 0.0;
    std::vector<Error> captureErrors_;
};

}  // namespace kaleidra
