#pragma once
// Any front end with its frames recorded: every frame it is given to show
// also goes to the run's recordings, at the front end's own time.

#include "hosts/recording/screen_recordings.h"
#include "machine/host.h"

namespace kaleidra {

class RecordingHost : public Host {
public:
    RecordingHost(Host& host, ScreenRecordings& recordings)
        : host_(host), recordings_(recordings) {}

    void present(const Frame& frame) override {
        host_.present(frame);
        recordings_.present(frame, host_.now());
    }
    void pollEvents(EventSink& sink) override { host_.pollEvents(sink); }
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override {
        host_.waitEvents(deadline, kind, sink);
    }
    double now() const override { return host_.now(); }
    void holdFailure(const Frame& frame) override { host_.holdFailure(frame); }
    double paceSlackS() const override { return host_.paceSlackS(); }

private:
    Host& host_;
    ScreenRecordings& recordings_;
};

}  // namespace kaleidra
