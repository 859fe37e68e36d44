#include "hosts/script/scripted_host.h"

#include <algorithm>
#include <utility>

namespace kaleidra {

ScriptedHost::ScriptedHost(Host& host, KeyScript script)
    : host_(host), player_(std::move(script)) {}

void ScriptedHost::pollEvents(EventSink& sink) {
    host_.pollEvents(sink);
    player_.deliverDue(host_.now(), sink);
}

void ScriptedHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    if (kind == WaitKind::Key && player_.releaseIdle(host_.now(), sink)) return;
    // Woken in time for the script's next item, as for a key typed then.
    host_.waitEvents(std::min(deadline, player_.nextDueS(sink)), kind, sink);
    player_.deliverDue(host_.now(), sink);
}

}  // namespace kaleidra
