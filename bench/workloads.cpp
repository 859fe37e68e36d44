#include "bench/workloads.h"

#include <SDL.h>

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "machine/adapter/display.h"
#include "machine/adapter/frame.h"
#include "machine/adapter/modes.h"
#include "machine/adapter/palette.h"
#include "machine/adapter/raster.h"
#include "machine/host.h"
#include "render/frame_image.h"
#include "render/sharp_scale.h"

namespace kaleidra::bench {

namespace {

constexpr std::uint8_t kInk = 15;
constexpr std::uint8_t kPaint = 4;

struct Segment {
    int x1, y1, x2, y2;
};
struct Circle {
    int x, y, r;
    std::uint8_t colour;
};

long countPainted(const std::uint8_t* pixels, int width, int height, int pitch) {
    long n = 0;
    for (int y = 0; y < height; ++y) {
        n += std::count_if(pixels + y * pitch, pixels + y * pitch + width,
                           [](std::uint8_t p) { return p != 0; });
    }
    return n;
}

std::vector<Segment> randomSegments(int count) {
    std::mt19937 random(1987);
    std::uniform_int_distribution<int> x(0, 319), y(0, 199);
    std::vector<Segment> segments(count);
    for (auto& s : segments) s = {x(random), y(random), x(random), y(random)};
    return segments;
}

std::vector<Segment> randomBoxes(int count) {
    std::mt19937 random(1988);
    std::uniform_int_distribution<int> x(0, 315), y(0, 195);
    std::vector<Segment> boxes(count);
    for (auto& b : boxes) {
        b.x1 = x(random), b.y1 = y(random);
        b.x2 = b.x1 + 4, b.y2 = b.y1 + 4;
    }
    return boxes;
}

std::vector<Circle> smallCircles() {
    std::mt19937 random(1989);
    std::uniform_int_distribution<int> x(0, 319), y(0, 199), colour(1, 15);
    std::vector<Circle> circles;
    for (int i = 0; i < 6000; ++i) {
        circles.push_back(
            {x(random), y(random), i < 5000 ? 1 : 2, static_cast<std::uint8_t>(colour(random))});
    }
    return circles;
}

std::vector<Circle> concentricCircles() {
    std::vector<Circle> circles;
    for (int r = 180; r >= 0; --r)
        circles.push_back({160, 100, r, static_cast<std::uint8_t>(r % 15 + 1)});
    return circles;
}

// The same work as effects ask for it: Display's calls on a mode 13 screen,
// each one a step of the machine (unpaced, on a host that shows nothing),
// with the coordinate and colour handling every call does.
class StillHost : public Host {
public:
    void present(const Frame&) override {}
    void pollEvents(EventSink&) override {}
    void waitEvents(double, WaitKind, EventSink&) override {}
    double now() const override { return 0.0; }
};

class DisplayCanvas : public Side {
public:
    explicit DisplayCanvas(int mode)
        : mode_(mode),
          steps_(host_, PaceModel::unpaced()),
          display_(steps_, modesOf(Adapter::Vga)) {
        display_.setScreenMode(mode);
    }
    long paintedPixels() const override {
        long n = 0;
        const ModeInfo& info = display_.modeInfo();
        for (int y = 0; y < info.height; ++y) {
            for (int x = 0; x < info.width; ++x) n += display_.pixel(x, y) != 0;
        }
        return n;
    }
    void reset() override {
        display_.setScreenMode(0);
        display_.setScreenMode(mode_);
    }

protected:
    int mode_;
    StillHost host_;
    StepService steps_;
    Display display_;
};

Point pointAt(int x, int y) { return at(static_cast<float>(x), static_cast<float>(y)); }

class DisplaySegments : public DisplayCanvas {
public:
    DisplaySegments(std::vector<Segment> segments, bool boxes)
        : DisplayCanvas(13), segments_(std::move(segments)), boxes_(boxes) {}
    void run() override {
        const LineShape shape = boxes_ ? LineShape::FilledBox : LineShape::Segment;
        for (const Segment& s : segments_)
            display_.drawLine(pointAt(s.x1, s.y1), pointAt(s.x2, s.y2), kInk, shape);
    }

private:
    std::vector<Segment> segments_;
    bool boxes_;
};

// Circles with an aspect of 1, so that both radii are the radius.
class DisplayCircles : public DisplayCanvas {
public:
    explicit DisplayCircles(std::vector<Circle> circles)
        : DisplayCanvas(13), circles_(std::move(circles)) {}
    void run() override {
        for (const Circle& c : circles_)
            display_.drawEllipse(pointAt(c.x, c.y), c.r, c.colour, 1.0);
    }

private:
    std::vector<Circle> circles_;
};

// A fill from the centre, of a blank screen (mode 13, 320x200, or mode 12,
// 640x480) or of a circle's outline in the ink colour, in a paint other than
// the border so that every run fills the same region.
class DisplayFill : public DisplayCanvas {
public:
    DisplayFill(int mode, int outlineRadius) : DisplayCanvas(mode), radius_(outlineRadius) {
        reset();
    }
    void reset() override {
        DisplayCanvas::reset();
        const ModeInfo& info = display_.modeInfo();
        if (radius_ > 0)
            display_.drawEllipse(pointAt(info.width / 2, info.height / 2), radius_, kInk, 1.0);
    }
    void run() override {
        const ModeInfo& info = display_.modeInfo();
        display_.floodFill(pointAt(info.width / 2, info.height / 2), double{kPaint}, double{kInk});
    }

private:
    int radius_;
};

// Both sides of the frame row draw into a 32-bit surface: a streaming
// texture of the software renderer is one, pitch and all.
SDL_Surface* makeTextureSurface(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
}

// Pixels of a colour other than black: an XRGB8888 surface leaves the top
// byte as it finds it, so only the colour counts.
long countPaintedWords(const SDL_Surface* surface) {
    long n = 0;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
        n += std::count_if(row, row + surface->w,
                           [](std::uint32_t w) { return (w & 0xFFFFFF) != 0; });
    }
    return n;
}

// What the window does with each frame it shows, on one of the paths the
// program chooses from: a frame of the mode's size, in its default colours,
// every pixel one of its attributes.
class OurFrame : public Side {
public:
    OurFrame(int mode, FramePath path) : path_(path) {
        const ModeInfo& info = *findMode(mode);
        indices_.resize(static_cast<std::size_t>(info.width) * info.height);
        std::mt19937 random(1990);
        for (auto& i : indices_) i = static_cast<std::uint8_t>(random() % info.attributeCount);
        frame_.mode = mode;
        frame_.isText = false;
        frame_.width = info.width;
        frame_.height = info.height;
        frame_.pixels = indices_.data();
        const Dac dac = defaultDac(mode);
        for (int i = 0; i < 256; ++i) frame_.palette[i] = toRgb(dac[i]);
        target_ = makeTextureSurface(info.width, info.height);
        reset();
    }
    ~OurFrame() override { SDL_FreeSurface(target_); }
    void run() override {
        forceFramePath(path_);
        renderFrame(frame_, PixelRows{static_cast<std::uint32_t*>(target_->pixels), target_->w,
                                      target_->h, target_->pitch / 4});
    }
    long paintedPixels() const override { return countPaintedWords(target_); }
    void reset() override { SDL_FillRect(target_, nullptr, 0); }
    const std::vector<std::uint8_t>& indices() const { return indices_; }
    const Frame& frame() const { return frame_; }

private:
    FramePath path_;
    std::vector<std::uint8_t> indices_;
    SDL_Surface* target_;
    Frame frame_;
};

// The peers' 8-bit surface: a grey ramp palette, so that the draw colour
// (c, c, c) is attribute c.
SDL_Surface* makeIndexedSurface(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255};
    SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
    SDL_FillRect(surface, nullptr, 0);
    return surface;
}

class SdlCanvas : public Side {
public:
    SdlCanvas() : surface_(makeIndexedSurface(320, 200)) {}
    ~SdlCanvas() override { SDL_FreeSurface(surface_); }
    long paintedPixels() const override {
        return countPainted(static_cast<const std::uint8_t*>(surface_->pixels), surface_->w,
                            surface_->h, surface_->pitch);
    }
    void reset() override { SDL_FillRect(surface_, nullptr, 0); }

protected:
    SDL_Surface* surface_;
};

class SdlLines : public SdlCanvas {
public:
    explicit SdlLines(std::vector<Segment> segments) : segments_(std::move(segments)) {
        // Native line drawing: the software renderer's fastest path.
        SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, "2");
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_SetRenderDrawColor(renderer_, kInk, kInk, kInk, 255);
    }
    ~SdlLines() override { SDL_DestroyRenderer(renderer_); }
    void run() override {
        for (const Segment& s : segments_) SDL_RenderDrawLine(renderer_, s.x1, s.y1, s.x2, s.y2);
        SDL_RenderFlush(renderer_);
    }

private:
    std::vector<Segment> segments_;
    SDL_Renderer* renderer_;
};

class SdlBoxes : public SdlCanvas {
public:
    explicit SdlBoxes(std::vector<Segment> boxes) : boxes_(std::move(boxes)) {}
    void run() override {
        for (const Segment& b : boxes_) {
            const SDL_Rect rect{b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1};
            SDL_FillRect(surface_, &rect, kInk);
        }
    }

private:
    std::vector<Segment> boxes_;
};

// The batched form: one call fills the whole list, the rectangles made once.
class SdlBoxBatch : public SdlCanvas {
public:
    explicit SdlBoxBatch(const std::vector<Segment>& boxes) {
        for (const Segment& b : boxes)
            rects_.push_back({b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1});
    }
    void run() override {
        SDL_FillRects(surface_, rects_.data(), static_cast<int>(rects_.size()), kInk);
    }

private:
    std::vector<SDL_Rect> rects_;
};

class SdlBlit : public Side {
public:
    explicit SdlBlit(const OurFrame& source)
        : source_(makeIndexedSurface(source.frame().width, source.frame().height)) {
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            const Rgb c = source.frame().palette[i];
            colours[i] = {c.r, c.g, c.b, 255};
        }
        SDL_SetPaletteColors(source_->format->palette, colours, 0, 256);
        const int width = source_->w;
        for (int y = 0; y < source_->h; ++y) {
            std::copy_n(source.indices().data() + y * width, width,
                        static_cast<std::uint8_t*>(source_->pixels) + y * source_->pitch);
        }
        target_ = makeTextureSurface(width, source_->h);
        reset();
    }
    ~SdlBlit() override {
        SDL_FreeSurface(source_);
        SDL_FreeSurface(target_);
    }
    void run() override { SDL_BlitSurface(source_, nullptr, target_, nullptr); }
    long paintedPixels() const override { return countPaintedWords(target_); }
    void reset() override { SDL_FillRect(target_, nullptr, 0); }

private:
    SDL_Surface* source_;
    SDL_Surface* target_;
};

// A 320x200 picture enlarged to 1280x960 with nearest pixels, as the
// terminal scales its picture (the window's own scaling is the sharp one).
constexpr int kSmallWidth = 320, kSmallHeight = 200, kWindowWidth = 1280, kWindowHeight = 960;

Image randomPicture() {
    std::mt19937 random(1991);
    Image picture;
    picture.resize(kSmallWidth, kSmallHeight);
    for (auto& word : picture.pixels) word = 0xFF000000u | (random() & 0xFFFFFF);
    return picture;
}

// The picture in a surface of its own, as the peer's blits take it.
SDL_Surface* surfaceOf(const Image& picture) {
    SDL_Surface* surface = makeTextureSurface(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.pixels.data() + y * picture.width, picture.width,
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch));
    }
    return surface;
}

class OurEnlargement : public Side {
public:
    OurEnlargement()
        : picture_(randomPicture()), target_(makeTextureSurface(kWindowWidth, kWindowHeight)) {
        reset();
    }
    ~OurEnlargement() override { SDL_FreeSurface(target_); }
    void run() override {
        scaleNearest(picture_,
                     PixelRows{static_cast<std::uint32_t*>(target_->pixels), target_->w, target_->h,
                               target_->pitch / 4},
                     {0, 0, target_->w, target_->h});
    }
    long paintedPixels() const override { return countPaintedWords(target_); }
    void reset() override { SDL_FillRect(target_, nullptr, 0); }

private:
    Image picture_;
    SDL_Surface* target_;
};

class SdlEnlargement : public Side {
public:
    SdlEnlargement()
        : source_(surfaceOf(randomPicture())),
          target_(makeTextureSurface(kWindowWidth, kWindowHeight)) {
        reset();
    }
    ~SdlEnlargement() override {
        SDL_FreeSurface(source_);
        SDL_FreeSurface(target_);
    }
    void run() override { SDL_BlitScaled(source_, nullptr, target_, nullptr); }
    long paintedPixels() const override { return countPaintedWords(target_); }
    void reset() override { SDL_FillRect(target_, nullptr, 0); }

private:
    SDL_Surface* source_;
    SDL_Surface* target_;
};

class CvCanvas : public Side {
public:
    CvCanvas(int width, int height) : image_(height, width, CV_8UC1, cv::Scalar(0)) {}
    long paintedPixels() const override { return cv::countNonZero(image_); }
    void reset() override { image_.setTo(0); }

protected:
    cv::Mat image_;
};

// cv::line on an 8-bit image, 8-connected: its own rule for which pixel
// each column or row takes, so a segment has our count of pixels but not
// always our pixels, and crossings differ.
class CvLines : public CvCanvas {
public:
    explicit CvLines(std::vector<Segment> segments)
        : CvCanvas(320, 200), segments_(std::move(segments)) {}
    void run() override {
        for (const Segment& s : segments_)
            cv::line(image_, {s.x1, s.y1}, {s.x2, s.y2}, cv::Scalar(kInk), 1, cv::LINE_8);
    }

private:
    std::vector<Segment> segments_;
};

class CvCircles : public CvCanvas {
public:
    explicit CvCircles(std::vector<Circle> circles)
        : CvCanvas(320, 200), circles_(std::move(circles)) {}
    void run() override {
        for (const Circle& c : circles_) {
            cv::circle(image_, {c.x, c.y}, c.r, cv::Scalar(c.colour), 1, cv::LINE_8);
        }
    }

private:
    std::vector<Circle> circles_;
};

// The border-colour fill: the mask marks the border pixels, and a fixed
// range over every value accepts all others.
class CvFill : public CvCanvas {
public:
    CvFill(int width, int height, int outlineRadius)
        : CvCanvas(width, height),
          mask_(height + 2, width + 2, CV_8UC1, cv::Scalar(0)),
          radius_(outlineRadius) {
        reset();
    }
    void reset() override {
        CvCanvas::reset();
        if (radius_ > 0) {
            rasterEllipse({image_.data, image_.cols, image_.rows}, image_.cols / 2, image_.rows / 2,
                          radius_, radius_, kInk);
        }
    }
    void run() override {
        cv::Mat inner = mask_(cv::Rect(1, 1, image_.cols, image_.rows));
        cv::compare(image_, cv::Scalar(kInk), inner, cv::CMP_EQ);
        cv::floodFill(image_, mask_, {image_.cols / 2, image_.rows / 2}, cv::Scalar(kPaint),
                      nullptr, cv::Scalar(255), cv::Scalar(255), 4 | cv::FLOODFILL_FIXED_RANGE);
    }

private:
    cv::Mat mask_;
    int radius_;
};

// The same enlargement made sharp, as the window draws on the CPU: ours in
// one pass that weighs each source pixel by the share of a window pixel it
// covers; SDL's in the two passes of the sharp bilinear method, a
// whole-factor nearest enlargement (4x5 to 1280x1000) and a linear shrink.
class OurSharpEnlargement : public Side {
public:
    OurSharpEnlargement()
        : picture_(randomPicture()), target_(makeTextureSurface(kWindowWidth, kWindowHeight)) {
        scaler_.prepare({kSmallWidth, kSmallHeight}, {kWindowWidth, kWindowHeight});
        reset();
    }
    ~OurSharpEnlargement() override { SDL_FreeSurface(target_); }
    void run() override {
        scaler_.scale(picture_,
                      PixelRows{static_cast<std::uint32_t*>(target_->pixels), target_->w,
                                target_->h, target_->pitch / 4},
                      {0, 0, target_->w, target_->h});
    }
    long paintedPixels() const override { return countPaintedWords(target_); }
    void reset() override { SDL_FillRect(target_, nullptr, 0); }

private:
    Image picture_;
    SharpScaler scaler_;
    SDL_Surface* target_;
};

class SdlSharpEnlargement : public Side {
public:
    SdlSharpEnlargement()
        : source_(surfaceOf(randomPicture())),
          enlarged_(makeTextureSurface(kSmallWidth * 4, kSmallHeight * 5)),
          target_(makeTextureSurface(kWindowWidth, kWindowHeight)) {
        reset();
    }
    ~SdlSharpEnlargement() override {
        SDL_FreeSurface(source_);
        SDL_FreeSurface(enlarged_);
        SDL_FreeSurface(target_);
    }
    void run() override {
        SDL_BlitScaled(source_, nullptr, enlarged_, nullptr);
        SDL_SoftStretchLinear(enlarged_, nullptr, target_, nullptr);
    }
    long paintedPixels() const override { return countPaintedWords(target_); }
    void reset() override { SDL_FillRect(target_, nullptr, 0); }

private:
    SDL_Surface* source_;
    SDL_Surface* enlarged_;
    SDL_Surface* target_;
};

}  // namespace

std::vector<Workload> makeWorkloads() {
    std::vector<Workload> w;
    // Segments and boxes through Display's calls, as the effects draw them.
    w.push_back({"2000 random segments 320x200", "SDL_RenderDrawLine", 0.6, false,
                 std::make_unique<DisplaySegments>(randomSegments(2000), false),
                 std::make_unique<SdlLines>(randomSegments(2000))});
    w.push_back({"2000 random segments 320x200", "cv::line (8-bit)", 0.45, true,
                 std::make_unique<DisplaySegments>(randomSegments(2000), false),
                 std::make_unique<CvLines>(randomSegments(2000))});
    w.push_back({"2665 filled 5x5 boxes", "SDL_FillRects", 0.5, false,
                 std::make_unique<DisplaySegments>(randomBoxes(2665), true),
                 std::make_unique<SdlBoxBatch>(randomBoxes(2665))});
    w.push_back({"2665 filled 5x5 boxes, a call each", "SDL_FillRect", 0.5, false,
                 std::make_unique<DisplaySegments>(randomBoxes(2665), true),
                 std::make_unique<SdlBoxes>(randomBoxes(2665))});
    w.push_back({"fill blank 320x200 from centre", "cv::floodFill", 0.7, false,
                 std::make_unique<DisplayFill>(13, 0), std::make_unique<CvFill>(320, 200, 0)});
    w.push_back({"fill blank 640x480 from centre", "cv::floodFill", 0.7, false,
                 std::make_unique<DisplayFill>(12, 0), std::make_unique<CvFill>(640, 480, 0)});
    w.push_back({"fill inside radius-100 circle", "cv::floodFill", 0.7, false,
                 std::make_unique<DisplayFill>(12, 100), std::make_unique<CvFill>(640, 480, 100)});
    w.push_back({"181 concentric circles, clipped", "cv::circle", 0.3, true,
                 std::make_unique<DisplayCircles>(concentricCircles()),
                 std::make_unique<CvCircles>(concentricCircles())});
    w.push_back({"5000 circles r=1, 1000 r=2", "cv::circle", 0.15, true,
                 std::make_unique<DisplayCircles>(smallCircles()),
                 std::make_unique<CvCircles>(smallCircles())});
    // A frame into the window's texture on every path this processor has.
    for (const FramePath path :
         {FramePath::Vbmi, FramePath::Avx2, FramePath::Ssse3, FramePath::Generic}) {
        if (!processorHas(path)) continue;
        for (const int mode : {12, 13}) {
            auto frame = std::make_unique<OurFrame>(mode, path);
            auto blit = std::make_unique<SdlBlit>(*frame);
            w.push_back(
                {std::string(mode == 12 ? "mode 12 frame 640x480, " : "mode 13 frame 320x200, ") +
                     framePathName(path),
                 "SDL_BlitSurface", 0.5, false, std::move(frame), std::move(blit)});
        }
    }
    // The terminal's scaling (nearest pixels); the window's is the sharp one.
    w.push_back({"320x200 enlarged to 1280x960, nearest (terminal)", "SDL_BlitScaled", 0.8, false,
                 std::make_unique<OurEnlargement>(), std::make_unique<SdlEnlargement>()});
    w.push_back({"320x200 sharp to 1280x960 (window on the CPU)",
                 "SDL_BlitScaled + SDL_SoftStretchLinear", 0.8, false,
                 std::make_unique<OurSharpEnlargement>(), std::make_unique<SdlSharpEnlargement>()});
    return w;
}

}  // namespace kaleidra::bench
