#include "hosts/window/window_screen.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kaleidra {

namespace {

constexpr double kFallbackRefreshHz = 60.0;

Size usableDesktop() {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {1024, 768};
    return {bounds.w, bounds.h};
}

// OpenGL on a software rasteriser (a machine without a graphics card, a
// virtual X server) burns several cores' worth of threads on every present;
// SDL's own software renderer, drawing straight into the window, costs far less.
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

SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    // A renderer the user asked for by name is kept whatever it costs.
    if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr ||
        !glRasterisesInSoftware(renderer)) {
        return renderer;
    }
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

Result<std::unique_ptr<WindowScreen>> WindowScreen::open(const FrontendSettings& settings) {
    const Size size = defaultWindowSize(usableDesktop(), settings.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("KALEIDRA", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (window == nullptr) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_Renderer* renderer = createRenderer(window);
    if (renderer == nullptr) {
        Error error{std::string("cannot draw in the window: ") + SDL_GetError()};
        SDL_DestroyWindow(window);
        return error;
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    return std::unique_ptr<WindowScreen>(new WindowScreen(window, renderer));
}

WindowScreen::WindowScreen(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // Drawing on the CPU, the smoothing pass costs more than the rest of a
    // present together, so there the picture is enlarged with nearest alone.
    prescaleUsable_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                      SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

WindowScreen::~WindowScreen() {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool WindowScreen::prepareFrameTexture(Size size) {
    if (frameTexture_ != nullptr && frameSize_ == size) return true;
    if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
    frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                      size.width, size.height);
    if (frameTexture_ == nullptr) return false;
    SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
    frameSize_ = size;
    return true;
}

void WindowScreen::show(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return;
    if (!prepareFrameTexture({image.width, image.height})) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frameTexture_, nullptr, &pixels, &pitch) != 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(Rgb);
    static_assert(sizeof(Rgb) == 3, "RGB24 rows are copied as they are");
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                    &image.pixels[static_cast<std::size_t>(y) * image.width], rowBytes);
    }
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

void WindowScreen::redraw() {
    if (!holdsPicture_ || minimised()) return;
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

void WindowScreen::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw();
}

bool WindowScreen::minimised() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

double WindowScreen::refreshIntervalS() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return 1.0 / kFallbackRefreshHz;
    return 1.0 / mode.refresh_rate;
}

}  // namespace kaleidra
