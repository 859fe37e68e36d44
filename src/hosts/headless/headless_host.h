#pragma once
// The headless front end: a virtual time line driven by a key script. Time
// advances only by the emulated cost of the work and by the program's waits,
// so every run is exact, repeatable and takes no real time for its waits.

#include <vector>

#include "hosts/script/script_player.h"
#include "machine/host.h"

namespace kaleidra {

class HeadlessHost : public Host {
public:
    using CaptureWriter = ScriptPlayer::CaptureWriter;

    HeadlessHost(KeyScript script, double lingerS, CaptureWriter writer = writeCapture,
                 ScreenRecordings* recordings = nullptr);
    // A bare time line with no script of its own, for a player above it that
    // ends the run itself (attract mode): time moves to the deadlines it is
    // given, and only a wait for ever ends the run.
    HeadlessHost();

    void present(const Frame&) override {}
    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
    double now() const override { return nowS_; }

    // The captures of the script that could not be written.
    const std::vector<Error>& captureErrors() const { return player_.captureErrors(); }

private:
    [[noreturn]] void endScript(const char* reason);

    ScriptPlayer player_;
    double lingerS_;
    bool bare_ = false;
    double nowS_ = 0.0;
};

}  // namespace kaleidra
