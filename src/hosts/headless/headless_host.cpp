#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "machine/failure.h"

namespace kaleidra {

namespace {
constexpr int kScriptUsedUpStatus = 3;
}

HeadlessHost::HeadlessHost(KeyScript script, double lingerS, CaptureWriter writer,
                           ScreenRecordings* recordings)
    : player_(std::move(script), std::move(writer), recordings), lingerS_(lingerS) {}

HeadlessHost::HeadlessHost() : HeadlessHost(KeyScript{}, kForever) { bare_ = true; }

void HeadlessHost::pollEvents(EventSink& sink) { player_.deliverDue(nowS_, sink); }

void HeadlessHost::endScript(const char* reason) { throw ProgramEnd(kScriptUsedUpStatus, reason); }

void HeadlessHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    if (bare_) {
        if (deadline == kForever) endScript("nothing is left to wait for");
        nowS_ = std::max(nowS_, deadline);
        return;
    }
    if (kind == WaitKind::Key) {
        if (player_.releaseIdle(nowS_, sink)) return;
        if (player_.finished()) endScript("the key script is used up");
    }
    double target = std::min(deadline, std::max(player_.nextDueS(sink), nowS_));
    // Nothing in the script can come by time alone: give the program the
    // linger time after the last item, then end the run. Drawing time does
    // not end it: the drawing goes on towards the wait that lets an {idle}
    // go on (and takes no time at all at --speed max); a run held for good
    // waits on the clock or for a key, as every effect that runs until a
    // key does.
    if (kind != WaitKind::Pace && player_.stalled(sink) &&
        target > player_.lastItemS() + lingerS_) {
        nowS_ = std::max(nowS_, player_.lastItemS() + lingerS_);
        endScript("the key script's linger time passed");
    }
    nowS_ = std::max(nowS_, target);
    player_.deliverDue(nowS_, sink);
}

}  // namespace kaleidra
