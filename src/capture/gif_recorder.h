#pragma once
// One recording of the screen as an animated GIF: every screen it is shown,
// in the exact colours of its palette, on the host's time line.
//
// The animation samples the screen on a grid of hundredths of a second from
// the start: a frame that starts at C shows the screen as it was at
// t0 + C / 100 (what a screenshot then shows: a frame shown at that very
// moment comes after it, a blink turn does not), and a new frame starts
// only where the screen changed, at least kMinDelayCs after the one before:
// 25 frames a second at most, smooth for these pictures, which keeps a
// recording small and cheap (and browsers slow frames under two hundredths
// down). Delays are differences of grid points, so rounding never adds up:
// a recording that lasted T seconds lasts round(100 T) hundredths. It ends
// on the screen as it was left, which takes the final kMinDelayCs if it came
// too late for the grid; stopped mid-run, a last frame that would end up
// shorter gives way, and so may that last screen. A recording that ends with
// the run always ends on the screen the run left, a few hundredths longer
// if that is what it takes.

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "capture/gif_delta.h"
#include "capture/gif_file.h"
#include "capture/output_file.h"
#include "machine/adapter/frame.h"
#include "render/kept_frame.h"

namespace kaleidra {

inline constexpr int kMinDelayCs = 4;

struct GifShape {
    bool native = false;  // the first screen's own size instead of 4:3
};

struct CanvasSize {
    int width = 0;
    int height = 0;
    bool operator==(const CanvasSize&) const = default;
};

// The size of a recording that starts on a screen of width x height: 4:3
// by nearest pixels (320x200 and 640x350 give 640x480, 720x400 gives
// 720x540), or the screen's own size. Later screens of another size are
// scaled to it.
CanvasSize gifCanvasSize(int width, int height, GifShape shape);

// Whether `path` can take a recording, checked before the run; the error
// reads as a recording's that fails would.
Status checkRecordingTarget(const std::string& path);

class GifRecorder {
public:
    // The file appears at `path` only when finish() succeeds; until then it
    // grows in a temporary file beside it.
    static Result<std::unique_ptr<GifRecorder>> create(const std::string& path, GifShape shape);

    // Just after `timeS` the screen shows `frame`, with blinking text and the
    // cursor lit or not. The first call starts the recording with it.
    void show(const Frame& frame, bool blinkLit, double timeS);
    // From `timeS` on the screen shown last is in the other blink phase.
    void turnBlink(bool blinkLit, double timeS);
    // Whether a screen has been shown yet.
    bool started() const { return started_; }

    // Ends the recording at `endS` and puts the file in place; with
    // `withTheRun`, the run ended then and its last screen must be seen.
    Status finish(double endS, bool withTheRun);

    const std::string& path() const { return path_; }

private:
    GifRecorder(std::string path, OutputStream file, GifShape shape);

    void begin(const Frame& frame, double timeS);
    // The time from the start in hundredths, unrounded.
    double hundredths(double timeS) const { return (timeS - originS_) * 100.0; }
    // The first grid point that may show the latest screen.
    long firstSample() const;
    // The latest screen is replaced at `timeS`, from that moment on or just
    // after it: it makes a frame if a grid point before then samples it and
    // it changed the picture.
    void sampleUntil(double timeS, bool fromTheMoment);
    // A frame at grid point `atCs` showing the latest screen, if it looks
    // different from the picture so far.
    void settle(long atCs);
    // Adds the earlier of the frames waiting, shown for `delayCs`.
    void addFrame(const GifDelta& frame, long delayCs);
    void flush(bool always);
    void fail(const Error& error);

    std::string path_;
    OutputStream file_;
    GifShape shape_;
    std::optional<GifWriter> writer_;
    std::optional<GifDeltaCoder> coder_;
    std::optional<Error> error_;
    bool started_ = false;
    double originS_ = 0.0;

    // The screen as last shown, from latestS_ on (or just after it).
    KeptFrame latest_;
    bool latestLit_ = true;
    double latestS_ = 0.0;
    bool latestFromTheMoment_ = true;

    // The last two frames that changed the picture, waiting to be added:
    // the newest waits for its delay, the one before it in case the newest
    // has to give way at the end.
    std::optional<GifDelta> held_;
    long heldCs_ = 0;
    std::optional<GifDelta> previous_;
    long previousCs_ = 0;
    std::optional<std::string> pause_;  // an empty frame that only adds time
};

}  // namespace kaleidra
