#pragma once
// When a front end shows a frame, and when it must wake to show one: the
// same rules for the window, the terminal and the page. A frame is drawn
// at most once a refresh interval; one held back by the rate waits until
// its time comes (the program presents before it blocks, so the wait that
// follows wakes for it); text with blinking characters or a cursor is drawn
// again as the blink phase turns, about twice a second. Pure logic over the
// host's clock: the front end says what happened and asks, with the time.
//
// Use, in a host:
//     present(frame):      pacer.frameArrived(); if (pacer.due(now)) draw();
//     pollEvents/waits:    if (pacer.due(now)) draw();
//                          wait until min(deadline, pacer.nextWakeS(now), ...)
//     draw():              const bool lit = pacer.drawing(now, frame);
//                          render the frame with blinkVisible = lit (and the
//                          cursor = lit where the front end draws it)
//     minimised or shown:  pacer.setHidden(...); picture lost: pictureLost().

#include "machine/adapter/frame.h"

namespace kaleidra {

// Which blink turns the front end draws itself.
enum class BlinkDrawing {
    None,           // none: it shows both phases in turn on its own (the page)
    Text,           // blinking characters; the cursor is the terminal's own
    TextAndCursor,  // blinking characters and the cursor (the window)
};

struct PacerSettings {
    double refreshIntervalS = 1.0 / 60.0;
    BlinkDrawing blink = BlinkDrawing::TextAndCursor;
};

// The display's usual refresh rate, where a front end cannot ask for it.
inline constexpr double kUsualRefreshIntervalS = 1.0 / 60.0;

class PresentationPacer {
public:
    explicit PresentationPacer(PacerSettings settings) : settings_(settings) {}

    // The program presented a frame newer than the one shown.
    void frameArrived() { pending_ = true; }
    // The picture on show is gone (a renderer reset): draw at the next chance.
    void pictureLost() { lost_ = true; }
    // While hidden (minimised) nothing is due; what arrives meanwhile waits.
    void setHidden(bool hidden) { hidden_ = hidden; }

    // Whether the front end should draw now.
    bool due(double nowS) const;
    // The front end draws `frame` at `nowS`: returns the blink phase to draw
    // it in (true: blinking characters and the cursor lit).
    bool drawing(double nowS, const Frame& frame);
    // When the host must wake next to draw; kForever (infinity) while
    // nothing will be due on its own. While a draw is due it is a moment at
    // or before `nowS`, so `clock() >= nextWakeS(clock())` holds whichever
    // reading comes first.
    double nextWakeS(double nowS) const;

    // A frame waits to be drawn.
    bool pending() const { return pending_ || lost_; }
    // Whether what is shown turns with the blink phase.
    bool shownBlinks() const { return shownBlinks_; }
    double refreshIntervalS() const { return settings_.refreshIntervalS; }

private:
    bool blinks(const Frame& frame) const;
    bool blinkTurned(double nowS) const;

    PacerSettings settings_;
    bool pending_ = false;
    bool lost_ = true;  // nothing is shown yet
    bool hidden_ = false;
    double lastDrawS_ = -1e300;
    bool shownBlinks_ = false;
    bool shownLit_ = true;
};

}  // namespace kaleidra
