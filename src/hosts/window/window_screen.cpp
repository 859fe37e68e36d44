#include "hosts/window/window_screen.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/window/foreign_window.h"
#include "hosts/window/x11_window.h"
#include "render/frame_image.h"
#include "render/presentation_pacer.h"

namespace kaleidra {

namespace {

constexpr double kScreensaverHz = 30.0;
constexpr char kTitle[] = "KALEIDRA";

// A new surface's pixels (under X, memory shared with the server) are
// first written by its whole painting: a page fault a page, a quarter of
// which the kernel spares when asked for them all at once. Where it cannot
// (before Linux 5.14), the painting faults them in as before.
void prefaultPixels(const SDL_Surface* surface) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels);
    const std::uintptr_t end = start + static_cast<std::uintptr_t>(surface->pitch) * surface->h;
    const std::uintptr_t first = start & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
}

Size usableDesktop() {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {1024, 768};
    return {bounds.w, bounds.h};
}

// OpenGL on a software rasteriser (a machine without a graphics card, a
// virtual X server) burns several cores' worth of threads on every present.
bool glRasterisesInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (std::string_view(info.name).rfind("opengl", 0) != 0) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) return false;
    const std::string_view rendererName(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (rendererName.find(software) != std::string_view::npos) return true;
    }
    return false;
}

// A surface whose pixels are the words renderFrame writes.
bool takesPixelWords(const SDL_Surface* surface) {
    return surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_XRGB8888 ||
                                  surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

struct Drawing {
    bool usable = false;
    SDL_Renderer* renderer = nullptr;  // null: straight into the window's surface
};

Drawing chooseDrawing(SDL_Window* window) {
    // A renderer the user asked for by name is kept whatever it costs. Where
    // the X server says OpenGL could only be software, none is made: making
    // one to find out costs more than the whole start otherwise.
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    SDL_Renderer* renderer =
        named || !glOnlyInSoftware(window) ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer != nullptr && (named || !glRasterisesInSoftware(renderer))) {
        return {true, renderer};
    }
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    // Without a graphics card the CPU draws in any case. Drawing into the
    // window's own surface, which the X server shares, costs the least, and
    // only the part of the picture that changed travels to the server.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (takesPixelWords(SDL_GetWindowSurface(window))) return {true, nullptr};
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    return {renderer != nullptr, renderer};
}

}  // namespace

Result<std::unique_ptr<WindowScreen>> WindowScreen::open(const FrontendSettings& settings) {
    if (settings.foreignWindow) return openForeign(*settings.foreignWindow);
    const Size size = defaultWindowSize(usableDesktop(), settings.scale);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.width, size.height, flags);
    if (window == nullptr) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    const Drawing drawing = chooseDrawing(window);
    if (!drawing.usable) {
        Error error{std::string("cannot draw in the window: ") + SDL_GetError()};
        SDL_DestroyWindow(window);
        return error;
    }
    SDL_SetWindowMinimumSize(window, kMinimumWindowSize.width, kMinimumWindowSize.height);
    watchWindow(window);
    std::unique_ptr<WindowScreen> screen(new WindowScreen(window, drawing.renderer));
    if (settings.fullscreen) screen->setFullscreen(true);
    return screen;
}

Result<std::unique_ptr<WindowScreen>> WindowScreen::openForeign(const ForeignWindow& which) {
    Result<SDL_Window*> window = adoptForeignWindow(which);
    if (!window) return window.error();
    const Drawing drawing = chooseDrawing(*window);
    if (!drawing.usable) {
        Error error{std::string("cannot draw in the window: ") + SDL_GetError()};
        SDL_DestroyWindow(*window);
        return error;
    }
    watchWindow(*window);
    std::unique_ptr<WindowScreen> screen(new WindowScreen(*window, drawing.renderer));
    screen->foreign_ = true;
    return screen;
}

WindowScreen::WindowScreen(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
    if (renderer_ == nullptr) return;
    // SDL's software renderer could smooth too, but its second pass costs
    // more than the 1 % of a core at the menu that smoothing may (README):
    // there the picture is enlarged with nearest alone.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    prescaleUsable_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                      SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

WindowScreen::~WindowScreen() {
    // Over a connection that is gone SDL would wait for the server's answer
    // for ever; the process is ending, and the server has let go of it all.
    if (displayLost()) return;
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void WindowScreen::show(const Frame& frame, bool blinkVisible, bool showCursor) {
    const PixelSize size = renderedSize(frame);
    if (size.width <= 0 || size.height <= 0) return;
    changes_.take(frame);
    const ScreenLook look{blinkVisible, showCursor};
    const ChangedRegion changed = changes_.regionFor(picture_, look);
    // Nothing that shows changed: the picture on show is the frame's.
    if (changed.empty() && holdsPicture_) return;
    if (renderer_ != nullptr) {
        showThroughRenderer(frame, blinkVisible, showCursor);
    } else {
        showOnSurface(frame, look, changed);
    }
    if (holdsPicture_) changes_.drew(picture_, look);
}

void WindowScreen::forgetPicture() {
    holdsPicture_ = false;
    changes_.forget(picture_);
}

void WindowScreen::redraw() {
    if (!holdsPicture_ || minimised()) return;
    if (renderer_ != nullptr) {
        redrawThroughRenderer();
    } else {
        paintSurface({});
    }
}

bool WindowScreen::prepareFrameTexture(Size size) {
    if (frameTexture_ != nullptr && frameSize_ == size) return true;
    if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
    // The frame's own words, 0xFFRRGGBB, without an alpha that would make the
    // renderer blend.
    frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    if (frameTexture_ == nullptr) return false;
    SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
    frameSize_ = size;
    return true;
}

void WindowScreen::showThroughRenderer(const Frame& frame, bool blinkVisible, bool showCursor) {
    const PixelSize size = renderedSize(frame);
    if (!prepareFrameTexture({size.width, size.height})) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frameTexture_, nullptr, &pixels, &pitch) != 0) return;
    // Rows of 32-bit pixels start on whole words.
    const PixelRows rows{static_cast<std::uint32_t*>(pixels), size.width, size.height,
                         pitch / static_cast<int>(sizeof(std::uint32_t))};
    renderFrame(frame, rows, blinkVisible, showCursor);
    SDL_UnlockTexture(frameTexture_);
    holdsPicture_ = true;
    redraw();
}

SDL_Texture* WindowScreen::prescaledFor(Area picture) {
    const Size factor = sharpPrescale(frameSize_, {picture.width, picture.height});
    const Size size{frameSize_.width * factor.width, frameSize_.height * factor.height};
    // An exact fit, or a picture no larger than the source, needs no second pass.
    if (!prescaleUsable_ || size == Size{picture.width, picture.height} || factor == Size{1, 1}) {
        return nullptr;
    }
    if (prescaled_ == nullptr || !(prescaledSize_ == size)) {
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, size.width, size.height);
        if (prescaled_ == nullptr) {
            prescaleUsable_ = false;
            return nullptr;
        }
        SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        prescaledSize_ = size;
    }
    if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return nullptr;
    SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return prescaled_;
}

void WindowScreen::redrawThroughRenderer() {
    Size output;
    if (SDL_GetRendererOutputSize(renderer_, &output.width, &output.height) != 0) return;
    const Area picture = letterbox(output);
    SDL_Texture* prescaled = prescaledFor(picture);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    SDL_RenderCopy(renderer_, prescaled != nullptr ? prescaled : frameTexture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

// Most presents change a few boxes or a cursor, and the CPU would spend more
// on enlarging the whole picture each time than on everything else: only the
// part of the window that shows what changed is drawn and sent on.
void WindowScreen::showOnSurface(const Frame& frame, ScreenLook look,
                                 const ChangedRegion& changed) {
    const bool sameSize = renderedSize(frame) == PixelSize{shown_.width, shown_.height};
    // The picture kept is the one shown last: only what changed is drawn
    // again into it.
    if (sameSize && holdsPicture_ && !changed.empty()) {
        renderFrameAreas(frame, shown_.rows(), changed.areas(), look.blinkLit, look.cursor);
    } else {
        renderFrame(frame, shown_, look.blinkLit, look.cursor);
    }
    holdsPicture_ = true;
    if (!sameSize || minimised()) {
        // Painted whole when it is next shown; restoring the window redraws it.
        paintedSurface_ = nullptr;
        if (minimised()) return;
    }
    paintSurface(paintedSurface_ == nullptr ? std::vector<PixelArea>{} : changed.areas());
}

// Draws `changed` (in frame pixels) into the surface and sends it on; all of
// the window when the surface is not the one last painted, or no area is
// given.
void WindowScreen::paintSurface(const std::vector<PixelArea>& changed) {
    // The surface is made again when the window's size changes.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!takesPixelWords(surface) || SDL_MUSTLOCK(surface)) return;
    const Area picture = letterbox({surface->w, surface->h});
    // A surface made again may sit where the last one was: its size tells.
    const bool fresh =
        surface != paintedSurface_ || !(Size{surface->w, surface->h} == paintedSurfaceSize_);
    const bool whole = changed.empty() || fresh || !(picture == paintedPicture_);
    if (fresh) prefaultPixels(surface);
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    const PixelRows rows{
        static_cast<std::uint32_t*>(surface->pixels) + picture.y * pitch + picture.x, picture.width,
        picture.height, pitch};
    // A slight shrink (text at 640x480) stays as the window always drew it;
    // below half size (a screensaver's preview) only the area keeps every line.
    const bool slight = picture.width * 2 >= shown_.width && picture.height * 2 >= shown_.height;
    sharp_.prepare({shown_.width, shown_.height}, {picture.width, picture.height},
                   slight ? SharpScaler::Shrink::Linear : SharpScaler::Shrink::ByArea);
    std::vector<SDL_Rect> sent;
    if (whole) {
        sharp_.scale(shown_, rows, {0, 0, picture.width, picture.height});
    } else {
        for (const PixelArea& area : changed) {
            const PixelArea part = sharp_.targetArea(area);
            if (part.empty()) continue;  // shrunk, a change may show in no window pixel
            sharp_.scale(shown_, rows, part);
            sent.push_back({picture.x + part.x, picture.y + part.y, part.width, part.height});
        }
    }
    if (whole) {
        const SDL_Rect bars[] = {
            {0, 0, surface->w, picture.y},
            {0, picture.y + picture.height, surface->w, surface->h - picture.y - picture.height},
            {0, picture.y, picture.x, picture.height},
            {picture.x + picture.width, picture.y, surface->w - picture.x - picture.width,
             picture.height},
        };
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, 0xFF000000u);
        }
        SDL_UpdateWindowSurface(window_);
    } else if (!sent.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
    }
    paintedSurface_ = surface;
    paintedSurfaceSize_ = {surface->w, surface->h};
    paintedPicture_ = picture;
}

void WindowScreen::toggleFullscreen() { setFullscreen(!fullscreen()); }

bool WindowScreen::fullscreen() const {
    return coversDesktop_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// A window manager without full screen (twm, say) leaves the window as it
// was while SDL takes it for the desktop's size: there the window covers
// the desktop itself. The picture follows the size the window really gets,
// as every change of size arrives as an event.
void WindowScreen::setFullscreen(bool full) {
    if (foreign_ || full == fullscreen()) return;
    if (coversDesktop_) {
        coverDesktop(window_, false);
        coversDesktop_ = false;
    } else if (full && !windowManagerDoesFullscreen(window_) && coverDesktop(window_, true)) {
        coversDesktop_ = true;
    } else {
        SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    redraw();
}

void WindowScreen::keepMinimumSize() {
    if (foreign_ || fullscreen()) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width >= kMinimumWindowSize.width && height >= kMinimumWindowSize.height) return;
    SDL_SetWindowSize(window_, std::max(width, kMinimumWindowSize.width),
                      std::max(height, kMinimumWindowSize.height));
}

bool WindowScreen::destroyedBy(const SDL_Event& event) const {
    return windowDestroyed(event, window_);
}

void WindowScreen::setTitleNote(const std::string& note) {
    if (foreign_) return;
    SDL_SetWindowTitle(window_,
                       note.empty() ? kTitle : (std::string(kTitle) + " - " + note).c_str());
}

bool WindowScreen::minimised() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

double WindowScreen::refreshIntervalS() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    double intervalS = kUsualRefreshIntervalS;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        intervalS = 1.0 / mode.refresh_rate;
    // A screensaver is watched from across the room, for hours: half the
    // presents of a window cost half as much and show as smooth a picture.
    if (foreign_) intervalS = std::max(intervalS, 1.0 / kScreensaverHz);
    return intervalS;
}

}  // namespace kaleidra
