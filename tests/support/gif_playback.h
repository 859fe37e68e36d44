#pragma once
// An animated GIF as a viewer plays it, decoded by giflib: every frame as
// the whole picture shown from its start on, with its delay.

#include <string>
#include <vector>

#include "render/image.h"

namespace kaleidra::testing {

struct GifPlayback {
    struct Shown {
        Image picture;  // the whole canvas while the frame is on show
        int startCs = 0;
        int delayCs = 0;
        int left = 0, top = 0, width = 0, height = 0;  // the part the frame stores
        int transparentIndex = -1;
        int colourCount = 0;  // entries of the colour table it is drawn with
    };

    std::string error;  // why it did not decode; empty when it did
    int width = 0;
    int height = 0;
    bool loops = false;
    std::vector<Shown> frames;

    int totalCs() const {
        return frames.empty() ? 0 : frames.back().startCs + frames.back().delayCs;
    }
    // The frame on show `cs` hundredths from the start, or nullptr past the end.
    const Shown* at(int cs) const;
};

GifPlayback playGif(const std::string& path);

}  // namespace kaleidra::testing
