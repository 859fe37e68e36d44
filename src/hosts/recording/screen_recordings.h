#pragma once
// The recordings of a run, and the one entry point a front end calls to
// start and stop one: `--record`, a key script's {record}...{stop}, the
// window's Shift+F12, a web page's button. Every frame a host shows goes to
// each recording running, in the blink phase the screen shows it in at
// every moment, so text blinks and its cursor flashes as on the screen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "capture/gif_recorder.h"
#include "machine/adapter/frame.h"

namespace kaleidra {

class ScreenRecordings {
public:
    using Id = unsigned;

    explicit ScreenRecordings(GifShape shape = {});

    // Starts recording the screen as it is at `nowS`, `current`.
    Result<Id> start(const std::string& path, const Frame& current, double nowS);
    // Starts a recording whose first frame is the next one shown: a whole
    // run's, begun before the program has shown anything.
    Result<Id> startWithNextFrame(const std::string& path);
    // Ends the recording at `nowS` and puts its file in place.
    Status stop(Id id, double nowS);
    bool running(Id id) const;
    // The path of a running recording.
    const std::string& path(Id id) const;

    // The screen shows `frame` from `nowS` on.
    void present(const Frame& frame, double nowS);

    // The run ended at `nowS`, leaving `screenNow`: ends every recording
    // still running on that screen and returns the errors of those that
    // failed.
    std::vector<Error> stopAll(const Frame& screenNow, double nowS);

    // Is told the path of every recording whose file is in place, however
    // it was started (the web page hands each to the browser), once it is
    // no longer running; none: no one. The listener must not throw.
    using FinishedListener = std::function<void(const std::string& path)>;
    void onFinished(FinishedListener listener) { finished_ = std::move(listener); }

private:
    struct Running {
        Id id;
        std::unique_ptr<GifRecorder> gif;
        bool blinks = false;  // the screen it was shown last has a blink phase
        double lastS = 0.0;
    };

    Result<Id> add(const std::string& path);
    Running* find(Id id);
    const Running* find(Id id) const;
    // Passes the blink turns up to `nowS` on to the recording; at its end,
    // a turn at `nowS` itself is never seen.
    static void advanceBlink(Running& running, double nowS, bool atTheEnd = false);
    static void show(Running& running, const Frame& frame, double nowS);

    void tellFinished(const std::vector<std::string>& paths) const;

    GifShape shape_;
    FinishedListener finished_;
    Id nextId_ = 1;
    std::vector<Running> running_;
};

}  // namespace kaleidra
