// The recorder on screens that the emulated display draws, shown to it at
// awkward times: twice at one moment, a hair apart, on either side of half
// a hundredth, after long gaps, with the blink phase turning between; text
// and graphics modes, the size changing mid-recording, at 4:3 or native
// size. The file must decode with giflib, and its last frame must be the
// last screen, pixel for pixel.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "capture/gif_recorder.h"
#include "fuzz_machine.h"
#include "render/frame_image.h"
#include "support/gif_playback.h"

using namespace kaleidra;
using namespace kaleidra::fuzz;

namespace {

constexpr double kModes[] = {0, 1, 2, 7, 9, 12, 13};
// Steps of the time line around the recorder's grid of hundredths.
constexpr double kStepsS[] = {0,     1e-9, 0.004999, 0.005, 0.005001, 0.01, 0.0149999,
                              0.015, 0.02, 0.0333,   0.25,  1.0,      7.5,  600};

double small(FuzzInput& in, int range) { return in.u16() % (range + 1); }

void drawSomething(Display& display, Console& console, FuzzInput& in) {
    switch (in.byte() % 7) {
        case 0:
            display.setScreenMode(kModes[in.byte() % std::size(kModes)]);
            break;
        case 1:
            display.setColors(small(in, 31), small(in, 15));
            break;
        case 2:
            display.setPalette(small(in, 255), in.u16() * 1031.0);
            break;
        case 3: {
            const Point from =
                at(static_cast<float>(small(in, 700)), static_cast<float>(small(in, 500)));
            const Point to =
                at(static_cast<float>(small(in, 700)), static_cast<float>(small(in, 500)));
            const LineShape shape = in.byte() & 1 ? LineShape::FilledBox : LineShape::Segment;
            display.drawLine(from, to, small(in, 255), shape);
            break;
        }
        case 4:
            display.drawEllipse(
                at(static_cast<float>(small(in, 640)), static_cast<float>(small(in, 480))),
                small(in, 200), small(in, 255));
            break;
        case 5:
            console.printText(in.bytes(in.byte() % 100), in.byte() & 1);
            break;
        default:
            break;  // the same screen again
    }
}

// The picture scaled to width x height by nearest pixels, as the recorder
// fits a screen to its canvas.
Image scaledTo(const Image& image, int width, int height) {
    Image out;
    out.resize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                image.at(x * image.width / width, y * image.height / height);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static const std::string path =
        "/tmp/kaleidra-fuzz-recorder-" + std::to_string(getpid()) + ".gif";
    const GifShape shape{(in.byte() & 1) != 0};
    FuzzMachine m;
    Result<std::unique_ptr<GifRecorder>> created = GifRecorder::create(path, shape);
    if (!created) fail("no recording:", created.error().message.c_str());
    GifRecorder& gif = **created;

    double timeS = 0;
    bool lit = true;
    // The last screen shown, drawn in both blink phases as it is shown:
    // the display may move on without showing the recorder.
    Image shownLit, shownDark;
    const auto show = [&] {
        const Frame frame = m.display.frame();
        gif.show(frame, lit, timeS);
        renderFrame(frame, shownLit, true, true);
        renderFrame(frame, shownDark, false, false);
    };
    for (int step = 0; step < 32 && !in.empty(); ++step) {
        try {
            drawSomething(m.display, m.console, in);
        } catch (const ProgramFailure& failure) {
            requireDefinedFailure(failure);
        }
        const std::uint8_t when = in.byte();
        timeS += kStepsS[when % std::size(kStepsS)];
        if (when >= 224) {
            lit = !lit;
            gif.turnBlink(lit, timeS);
        } else {
            show();
        }
    }
    if (!gif.started()) show();
    const Status finished = gif.finish(timeS + kStepsS[in.byte() % std::size(kStepsS)], true);
    if (!finished) fail("the recording failed:", finished.error().message.c_str());

    const testing::GifPlayback played = testing::playGif(path);
    std::remove(path.c_str());
    if (!played.error.empty()) fail("the recording does not decode:", played.error.c_str());
    if (played.frames.empty()) fail("the recording has no frame");
    const Image expected = scaledTo(lit ? shownLit : shownDark, played.width, played.height);
    if (played.frames.back().picture.pixels != expected.pixels) {
        fail("the last frame is not the last screen");
    }
    return 0;
}
