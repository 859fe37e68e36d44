#pragma once
// The headless front end: a virtual time line driven by a key script. Time
// advances only by the emulated cost of the work and by the program's waits,
// so every run is exact, repeatable and takes no real time for its waits.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/key_script.h"
#include "machine/host.h"

namespace kaleidra {

class HeadlessHost : public Host {
public:
    // Writes a `{shot}` or `{text}` capture.
    using CaptureWriter =
        std::function<Status(CaptureKind kind, const Frame& frame, const std::string& path)>;

    HeadlessHost(KeyScript script, double lingerS, CaptureWriter writer = writeCapture);

    void present(const Frame&) override {}
    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;
    double now() const override { return nowS_; }

    // Messages of captures that could not be written.
    const std::vector<Error>& captureErrors() const { return captureErrors_; }

private:
    void deliverDue(EventSink& sink);
    bool scriptStalled() const;
    [[noreturn]] void endScript(const char* reason);

    KeyScript script_;
    double lingerS_;
    CaptureWriter writeCapture_;
    std::size_t next_ = 0;
    double nowS_ = 0.0;
    double readyAtS_ = 0.0;  // the next item may come from this time on
    bool waitingForIdle_ = false;
    double lastItemS_ = 0.0;  // when the last item came
    std::vector<Error> captureErrors_;
};

}  // namespace kaleidra
