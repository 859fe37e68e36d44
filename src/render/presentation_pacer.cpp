#include "render/presentation_pacer.h"

#include <algorithm>

#include "machine/host.h"
#include "render/blink_phase.h"

namespace kaleidra {

bool PresentationPacer::blinks(const Frame& frame) const {
    switch (settings_.blink) {
        case BlinkDrawing::None:
            return false;
        case BlinkDrawing::Text:
            return hasBlinkingText(frame);
        case BlinkDrawing::TextAndCursor:
            return frameBlinks(frame);
    }
    return false;
}

bool PresentationPacer::blinkTurned(double nowS) const {
    return shownBlinks_ && blinkLitAt(nowS) != shownLit_;
}

bool PresentationPacer::due(double nowS) const {
    if (hidden_ || nowS < lastDrawS_ + settings_.refreshIntervalS) return false;
    return pending_ || lost_ || blinkTurned(nowS);
}

bool PresentationPacer::drawing(double nowS, const Frame& frame) {
    pending_ = false;
    lost_ = false;
    lastDrawS_ = nowS;
    shownBlinks_ = blinks(frame);
    shownLit_ = blinkLitAt(nowS);
    return shownLit_;
}

double PresentationPacer::nextWakeS(double nowS) const {
    if (hidden_) return kForever;
    const double refreshDueS = lastDrawS_ + settings_.refreshIntervalS;
    if (pending_ || lost_) return refreshDueS;
    if (!shownBlinks_) return kForever;
    // A turn that has come is due from the moment it came: a fixed moment,
    // so that a host that reads the clock again still finds it passed.
    const double turnS = nextBlinkTurn(nowS);
    return std::max(refreshDueS, blinkTurned(nowS) ? turnS - kBlinkHalfPeriodS : turnS);
}

}  // namespace kaleidra
