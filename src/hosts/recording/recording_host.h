#pragma once
// Any front end with its frames recorded: every frame it is given to show
// also goes to the run's recordings, at the front end's own time.

#include "hosts/recording/screen_recordings.h"
#include "machine/host.h"

namespace kaleidra {

class RecordingHost : public ForwardingHost {
public:
    RecordingHost(Host& host, ScreenRecordings& recordings)
        : ForwardingHost(host), recordings_(recordings) {}

    void present(const Frame& frame) override {
        inner().present(frame);
        recordings_.present(frame, inner().now());
    }

private:
    ScreenRecordings& recordings_;
};

}  // namespace kaleidra
