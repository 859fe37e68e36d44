#include "capture/gif_recorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/utf8.h"
#include "render/frame_image.h"

namespace kaleidra {

namespace {

// The longest delay a GIF frame can hold; longer ones go on in empty frames.
constexpr long kMaxDelayCs = 65535;
// The least width a 4:3 recording has, so that the small modes are enlarged
// by a whole factor across.
constexpr int kMinCanvasWidth = 640;
// File bytes are gathered up to this much before they are written.
constexpr std::size_t kFlushBytes = 64 * 1024;
// Times within this many hundredths of a grid point count as on it, so a
// screen shown at a grid point's time is the one sampled there.
constexpr double kGridSlack = 1e-6;

CanvasSize nativeSize(const Frame& frame) {
    const PixelSize size = renderedSize(frame);
    return {size.width, size.height};
}

}  // namespace

CanvasSize gifCanvasSize(int width, int height, GifShape shape) {
    if (shape.native || width <= 0 || height <= 0) return {width, height};
    const int across = width * ((kMinCanvasWidth + width - 1) / width);
    return {across, across * 3 / 4};
}

namespace {

Error failedRecording(const std::string& path, const std::string& reason) {
    return Error{"cannot write recording " + printableText(path) + ": " + reason};
}

}  // namespace

Status checkRecordingTarget(const std::string& path) {
    Status checked = checkOutputPath(path);
    if (!checked) return failedRecording(path, checked.error().message);
    return checked;
}

Result<std::unique_ptr<GifRecorder>> GifRecorder::create(const std::string& path, GifShape shape) {
    Result<OutputStream> file = OutputStream::open(path);
    if (!file) return failedRecording(path, file.error().message);
    return std::unique_ptr<GifRecorder>(new GifRecorder(path, std::move(*file), shape));
}

GifRecorder::GifRecorder(std::string path, OutputStream file, GifShape shape)
    : path_(std::move(path)), file_(std::move(file)), shape_(shape) {}

void GifRecorder::fail(const Error& error) {
    if (!error_) error_ = error;
}

void GifRecorder::begin(const Frame& frame, double timeS) {
    started_ = true;
    originS_ = timeS;
    const CanvasSize native = nativeSize(frame);
    const CanvasSize canvas = gifCanvasSize(native.width, native.height, shape_);
    std::vector<Rgb> global = gifGlobalColours(frame);
    Result<GifWriter> writer = GifWriter::start(canvas.width, canvas.height, global);
    if (!writer) return fail(writer.error());
    writer_.emplace(std::move(*writer));
    coder_.emplace(canvas.width, canvas.height, std::move(global));
}

long GifRecorder::firstSample() const {
    const double from = hundredths(latestS_);
    const double first =
        latestFromTheMoment_ ? std::ceil(from - kGridSlack) : std::floor(from + kGridSlack) + 1;
    return std::max(held_ ? heldCs_ + kMinDelayCs : 0, static_cast<long>(first));
}

void GifRecorder::sampleUntil(double timeS, bool fromTheMoment) {
    const long at = firstSample();
    const double until = hundredths(timeS);
    if (fromTheMoment ? at < until - kGridSlack : at <= until + kGridSlack) settle(at);
}

void GifRecorder::show(const Frame& frame, bool blinkLit, double timeS) {
    if (error_) return;
    // The first screen is the one at the start itself.
    const bool first = !started_;
    if (first) {
        begin(frame, timeS);
    } else {
        sampleUntil(timeS, false);
    }
    latest_.keep(frame);
    latestLit_ = blinkLit;
    latestS_ = timeS;
    latestFromTheMoment_ = first;
}

void GifRecorder::turnBlink(bool blinkLit, double timeS) {
    if (!started_ || error_) return;
    sampleUntil(timeS, true);
    latestLit_ = blinkLit;
    latestS_ = timeS;
    latestFromTheMoment_ = true;
}

void GifRecorder::settle(long atCs) {
    if (error_) return;
    Result<std::optional<GifDelta>> delta = coder_->next(latest_.frame, latestLit_, *writer_);
    if (!delta) return fail(delta.error());
    if (!delta->has_value()) return;  // the same picture: the held frame lasts longer
    if (previous_) addFrame(*previous_, heldCs_ - previousCs_);
    previous_ = std::move(held_);
    previousCs_ = heldCs_;
    held_ = std::move(**delta);
    heldCs_ = atCs;
}

void GifRecorder::addFrame(const GifDelta& frame, long delayCs) {
    if (error_) return;
    const long first = std::min(delayCs, kMaxDelayCs);
    if (Status added =
            writer_->addFrame(*frame.compressed, static_cast<int>(first), frame.transparentIndex);
        !added) {
        return fail(added.error());
    }
    for (long rest = delayCs - first; rest > 0; rest -= kMaxDelayCs) {
        if (!pause_) {
            // One transparent pixel: the picture stays as it is.
            GifImage empty;
            empty.width = 1;
            empty.height = 1;
            empty.colours = {Rgb{}, Rgb{}};
            empty.indices = {1};
            Result<std::string> compressed = writer_->compress(empty);
            if (!compressed) return fail(compressed.error());
            pause_ = std::move(*compressed);
        }
        const int delay = static_cast<int>(std::min(rest, kMaxDelayCs));
        if (Status added = writer_->addFrame(*pause_, delay, 1); !added) return fail(added.error());
    }
    flush(false);
}

void GifRecorder::flush(bool always) {
    if (error_ || !writer_) return;
    if (!always && writer_->pendingBytes() < kFlushBytes) return;
    if (Status appended = file_.append(writer_->takeBytes()); !appended) fail(appended.error());
}

Status GifRecorder::finish(double endS, bool withTheRun) {
    if (!started_) fail(Error{"nothing was shown"});
    if (!error_) {
        const long endCs = std::lround(hundredths(endS));
        if (!held_) {
            settle(0);
        } else {
            // The screen as it was left: at its grid point, or in the last
            // frame's time if it came too late for the grid.
            long at = std::min(firstSample(), endCs - kMinDelayCs);
            if (at < heldCs_ + kMinDelayCs) at = withTheRun ? heldCs_ + kMinDelayCs : -1;
            if (at >= 0) settle(at);
        }
        if (!withTheRun && previous_ && endCs - heldCs_ < kMinDelayCs) {
            // Too short to show: the frame before lasts to the end instead.
            addFrame(*previous_, endCs - previousCs_);
        } else {
            if (previous_) addFrame(*previous_, heldCs_ - previousCs_);
            if (held_) addFrame(*held_, std::max(endCs - heldCs_, long{kMinDelayCs}));
        }
        if (!error_) {
            if (Status ended = writer_->finish(); !ended) fail(ended.error());
        }
        flush(true);
    }
    if (!error_) {
        if (Status committed = file_.finish(); !committed) fail(committed.error());
    }
    if (error_) return failedRecording(path_, error_->message);
    return done();
}

}  // namespace kaleidra
