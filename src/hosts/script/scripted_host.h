#pragma once
// A real front end with a key script played into it on its own clock: the
// script's keys mix with the ones the user types, and once the script is
// played the program simply goes on.

#include <memory>

#include "hosts/script/script_player.h"
#include "machine/host.h"

namespace kaleidra {

class ScriptedHost : public ForwardingHost {
public:
    ScriptedHost(Host& host, KeyScript script, ScreenRecordings* recordings = nullptr,
                 ScriptPlayer::CaptureWriter writer = writeCapture);

    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
    // While the script still has items, its keys end the hold as well as
    // the user's.
    void holdFailure(const Frame& frame) override;

    const std::vector<Error>& captureErrors() const { return player_.captureErrors(); }

private:
    ScriptPlayer player_;
};

}  // namespace kaleidra
