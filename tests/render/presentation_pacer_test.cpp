// The pacer as a table of moments: what happened at each and what the pacer
// then says (is a draw due, when must the host wake), for each front end's
// kind of blink drawing.

#include "render/presentation_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host.h"

namespace kaleidra {
namespace {

constexpr double kInterval = 0.02;

enum class Event {
    None,        // only asked
    Arrive,      // the program presented a newer frame
    DrawPlain,   // the front end drew a frame that does not blink
    DrawBlinks,  // ... a text frame with a blinking character
    DrawCursor,  // ... a text frame with its cursor on, nothing blinking
    Hide,
    Show,
    Lose,  // the picture on show is gone
};

struct Moment {
    double atS;
    Event event;
    bool due;         // after the event
    double wakeS;     // after the event
    bool lit = true;  // for draws: the phase to draw in
};

struct Frames {
    std::vector<TextCell> cells{TextCell{'A', 0x07}, TextCell{'B', 0x87}};
    Frame plain() {
        Frame frame;
        frame.isText = true;
        frame.textRows = 1;
        frame.textColumns = 1;
        frame.cells = cells.data();
        return frame;
    }
    Frame blinking() {
        Frame frame = plain();
        frame.cells = cells.data() + 1;
        return frame;
    }
    Frame cursor() {
        Frame frame = plain();
        frame.cursorVisible = true;
        return frame;
    }
};

void play(PresentationPacer& pacer, const std::vector<Moment>& moments) {
    Frames frames;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        SCOPED_TRACE("moment " + std::to_string(i) + " at " + std::to_string(m.atS));
        bool lit = true;
        switch (m.event) {
            case Event::None:
                break;
            case Event::Arrive:
                pacer.frameArrived();
                break;
            case Event::DrawPlain:
                lit = pacer.drawing(m.atS, frames.plain());
                break;
            case Event::DrawBlinks:
                lit = pacer.drawing(m.atS, frames.blinking());
                break;
            case Event::DrawCursor:
                lit = pacer.drawing(m.atS, frames.cursor());
                break;
            case Event::Hide:
                pacer.setHidden(true);
                break;
            case Event::Show:
                pacer.setHidden(false);
                break;
            case Event::Lose:
                pacer.pictureLost();
                break;
        }
        EXPECT_EQ(pacer.due(m.atS), m.due);
        EXPECT_DOUBLE_EQ(pacer.nextWakeS(m.atS), m.wakeS);
        // A host reads the clock twice: a due draw's moment has passed at
        // the later reading too, or the host would wait for ever.
        if (m.due) {
            EXPECT_LE(pacer.nextWakeS(m.atS + 1e-6), m.atS);
        }
        EXPECT_EQ(lit, m.lit);
    }
}

TEST(PresentationPacer, RateLimitsAndKeepsThePendingFrame) {
    PresentationPacer pacer({kInterval, BlinkDrawing::TextAndCursor});
    play(pacer, {
                    // Nothing shown yet: due at once.
                    {0.0, Event::None, true, -1e300 + kInterval},
                    {0.0, Event::DrawPlain, false, kForever},
                    // A frame within the interval waits for its end.
                    {0.005, Event::Arrive, false, 0.02},
                    {0.015, Event::Arrive, false, 0.02},
                    {0.02, Event::None, true, 0.02},
                    {0.021, Event::DrawPlain, false, kForever},
                    // Past the interval, a frame is drawn when it comes.
                    {0.5, Event::Arrive, true, 0.041},
                    {0.5, Event::DrawPlain, false, kForever},
                    // Lost: drawn again although nothing new came.
                    {0.51, Event::Lose, false, 0.52},
                    {0.53, Event::None, true, 0.52},
                    {0.53, Event::DrawPlain, false, kForever},
                });
}

TEST(PresentationPacer, HiddenHoldsEverythingBack) {
    PresentationPacer pacer({kInterval, BlinkDrawing::TextAndCursor});
    play(pacer, {
                    {0.0, Event::DrawBlinks, false, 0.25},
                    {0.1, Event::Hide, false, kForever},
                    {0.2, Event::Arrive, false, kForever},
                    {0.3, Event::None, false, kForever},
                    // Shown again: the waiting frame at once.
                    {0.4, Event::Show, true, 0.02},
                    {0.4, Event::DrawPlain, false, kForever, false},
                });
}

// The window turns both blinking text and the cursor; draws come at the
// turns (every 0.25 s), or at the interval's end if a turn comes inside it.
TEST(PresentationPacer, BlinkTurnsOfTheWindow) {
    PresentationPacer pacer({kInterval, BlinkDrawing::TextAndCursor});
    play(pacer, {
                    {0.0, Event::DrawCursor, false, 0.25},
                    {0.1, Event::None, false, 0.25},
                    {0.25, Event::None, true, 0.25},
                    {0.25, Event::DrawCursor, false, 0.5, false},
                    {0.49, Event::DrawBlinks, false, 0.51, false},
                    // The turn at 0.5 falls inside the interval: at its end.
                    {0.5, Event::None, false, 0.51},
                    {0.51, Event::DrawBlinks, false, 0.75},
                    // A frame that stops blinking stops the turns.
                    {0.6, Event::DrawPlain, false, kForever},
                    {0.75, Event::None, false, kForever},
                    // Late (the host woke long after a turn): due, in the phase of now.
                    {0.8, Event::DrawBlinks, false, 1.0, false},
                    {1.1, Event::None, true, 1.0},
                    {1.1, Event::DrawBlinks, false, 1.25},
                    // Two turns later the phase is the one shown: nothing to draw.
                    {1.6, Event::None, false, 1.75},
                });
}

// The terminal shows its own cursor; the page swaps its two phases itself.
TEST(PresentationPacer, BlinkTurnsOfTheTerminalAndThePage) {
    PresentationPacer terminal({1.0 / 30, BlinkDrawing::Text});
    play(terminal, {
                       {0.0, Event::DrawCursor, false, kForever},
                       {0.1, Event::DrawBlinks, false, 0.25},
                       {0.3, Event::None, true, 0.25},
                       {0.3, Event::DrawBlinks, false, 0.5, false},
                   });
    PresentationPacer page({kInterval, BlinkDrawing::None});
    play(page, {
                   {0.0, Event::DrawBlinks, false, kForever},
                   {0.3, Event::None, false, kForever},
                   {0.31, Event::Arrive, true, 0.02},
               });
}

}  // namespace
}  // namespace kaleidra
