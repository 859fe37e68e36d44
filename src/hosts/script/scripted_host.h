#pragma once
// A real front end with a key script played into it on its own clock: the
// script's keys mix with the ones the user types, and once the script is
// played the program simply goes on.

#include <memory>

#include "hosts/script/script_player.h"
#include "machine/host.h"

namespace kaleidra {

class ScriptedHost : public Host {
public:
    ScriptedHost(Host& host, KeyScript script);

    void present(const Frame& frame) override { host_.present(frame); }
    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
    double now() const override { return host_.now(); }
    void holdFailure(const Frame& frame) override { host_.holdFailure(frame); }
    double paceSlackS() const override { return host_.paceSlackS(); }

    const std::vector<Error>& captureErrors() const { return player_.captureErrors(); }

private:
    Host& host_;
    ScriptPlayer player_;
};

}  // namespace kaleidra
