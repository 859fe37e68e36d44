#pragma once
// The desktop window front end: real time, a window that shows the emulated
// screen and the keyboard translated into console keys. The pacer says when
// to draw (at most at the display's refresh rate, only when the frame or the
// blink phase changed) and every wait blocks in SDL until something is due.

#include <SDL2/SDL.h>

#include <chrono>
#include <memory>
#include <optional>

#include "hosts/recording/screen_recordings.h"
#include "hosts/window/window_screen.h"
#include "machine/host.h"
#include "render/presentation_pacer.h"

namespace kaleidra {

class WindowHost : public Host {
public:
    // `recordings` (if any) takes the recordings Shift+F12 starts and stops.
    WindowHost(std::unique_ptr<WindowScreen> screen, ScreenRecordings* recordings);
    ~WindowHost() override;

    void present(const Frame& frame) override;
    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
    double now() const override;
    void holdFailure(const Frame& frame) override;
    double paceSlackS() const override { return kPaceSlackS; }

private:
    static constexpr double kPaceSlackS = 0.005;
    static constexpr double kTitleNoteS = 3.0;  // how long F12's note stays
    // The title bar's note when no passing one is shown.
    std::string restingTitleNote() const;

    enum class EventOutcome { Other, Key, Close };

    EventOutcome handleEvent(const SDL_Event& event, EventSink* sink);
    // Presents what is due: a frame held back by the refresh rate, or the
    // other blink phase. `frame` is the screen as it is now.
    void serviceDisplay(const Frame& frame);
    // When serviceDisplay next has work; kForever if it has none.
    double nextDisplayMomentS();
    // Whether the pacer has a draw due now; it learns first whether the
    // window can be seen.
    bool drawDue();
    void show(const Frame& frame);
    // Blocks until an event or `untilS`, then handles what came.
    EventOutcome waitUntil(double untilS, EventSink* sink);
    void saveScreenshot(const Frame& frame);
    void toggleRecording(const Frame& frame);

    std::unique_ptr<WindowScreen> screen_;
    std::chrono::steady_clock::time_point start_;
    PresentationPacer pacer_;
    const Frame* heldFrame_ = nullptr;  // the failure frame while holdFailure runs
    double noteEndS_ = kForever;        // when the title bar's note goes
    ScreenRecordings* recordings_;
    std::optional<ScreenRecordings::Id> keyRecording_;  // the one Shift+F12 started
};

}  // namespace kaleidra
