#pragma once
// The web page front end: the emulated screen on a canvas, the browser's keys
// translated into console keys, the page's time line. Every wait suspends
// the program until a key, a timer or the page being shown again wakes it,
// so an idle page costs nothing; the two blink phases are drawn once each
// and the page's compositor swaps them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/recording/screen_recordings.h"
#include "hosts/web/core/canvas_pixels.h"
#include "machine/host.h"
#include "render/presentation_pacer.h"
#include "render/screen_changes.h"
#include "render/screen_text.h"

namespace kaleidra {

class WebHost : public Host {
public:
    // `recordings` (if any) takes the recordings the page's button starts
    // and stops; every recording finished, the button's or a key script's,
    // is offered for download.
    explicit WebHost(ScreenRecordings* recordings);
    ~WebHost() override;

    void present(const Frame& frame) override;
    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
    double now() const override;
    void holdFailure(const Frame& frame) override;
    double paceSlackS() const override { return kPaceSlackS; }

private:
    // A pace wait sleeps for at least one frame: the browser's timers are
    // not finer than that in any useful way.
    static constexpr double kPaceSlackS = 1.0 / 60.0;

    // Takes the page's queued events; keys go to `sink` when there is one.
    // Returns whether a key came.
    bool takeEvents(EventSink* sink);
    void show(const Frame& frame);
    // Sends what changed in a blink phase's picture since it was last drawn.
    void drawPhase(int phase);
    // Gives the page the screen's text when it changed.
    void showText(const Frame& frame);
    // When the display next has work (a frame held back by the refresh
    // rate); kForever if none.
    double nextDisplayMomentS() const;
    void serviceDisplay(const Frame& frame);
    // Suspends until `untilS` on the time line or the next event; `state`
    // as page::wait takes it.
    void suspendUntil(double untilS, const char* state = "busy");
    void saveScreenshot(const Frame& frame);
    void toggleRecording(const Frame& frame);
    // Offers the finished recording at `path` as a download, then drops it
    // from the page's memory.
    void deliverRecording(const std::string& path) noexcept;
    // A line under the screen, followed by the standing note if there is one.
    void note(const std::string& text);

    PresentationPacer pacer_;
    ScreenChanges changes_;
    std::array<ScreenChanges::Consumer, 2> consumers_;  // lit, dark
    std::array<CanvasPicture, 2> pictures_;             // as each phase's canvas holds it
    ScreenReading reading_;
    std::uint64_t textVersion_ = 0;
    bool textShown_ = false;
    double lastTurnS_ = 0.0;            // when the page's event loop last ran
    const Frame* heldFrame_ = nullptr;  // the failure frame while holdFailure runs
    ScreenRecordings* recordings_;
    std::optional<ScreenRecordings::Id> buttonRecording_;
    std::string standingNote_;  // what the user is to do while the failure is held
};

}  // namespace kaleidra
