#pragma once
// The SDL window and what is drawn in it: the emulated screen in a streaming
// texture, enlarged sharply into a 4:3 letterbox.

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "capture/image.h"
#include "hosts/presentation/front_end_settings.h"
#include "hosts/window/presentation.h"
#include "machine/result.h"

namespace kaleidra {

class WindowScreen {
public:
    // Needs SDL's video subsystem initialised.
    static Result<std::unique_ptr<WindowScreen>> open(const FrontendSettings& settings);
    ~WindowScreen();
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    // Uploads the picture and shows it.
    void show(const Image& image);
    // Shows the last picture again (after a resize or an expose).
    void redraw();
    // False after the renderer lost its textures: show() a picture again.
    bool holdsPicture() const { return holdsPicture_; }
    void forgetPicture() { holdsPicture_ = false; }

    void toggleFullscreen();
    bool minimised() const;
    // The display's refresh period, the shortest time between two presents.
    double refreshIntervalS() const;

private:
    WindowScreen(SDL_Window* window, SDL_Renderer* renderer);
    bool prepareFrameTexture(Size size);
    SDL_Texture* prescaledFor(Area picture);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* frameTexture_ = nullptr;
    Size frameSize_;
    SDL_Texture* prescaled_ = nullptr;  // the picture after the whole-factor enlargement
    Size prescaledSize_;
    bool prescaleUsable_ = true;
    bool holdsPicture_ = false;
};

}  // namespace kaleidra
