#pragma once
// The SDL window and what is drawn in it: the emulated screen enlarged
// sharply into a 4:3 letterbox, by a renderer from a streaming texture or,
// where only the CPU draws, straight into the window's own surface.

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "hosts/shared/front_end_settings.h"
#include "hosts/window/presentation.h"
#include "machine/adapter/frame.h"
#include "render/image.h"
#include "render/screen_changes.h"
#include "render/sharp_scale.h"

namespace kaleidra {

class WindowScreen {
public:
    // Needs SDL's video subsystem initialised.
    static Result<std::unique_ptr<WindowScreen>> open(const FrontendSettings& settings);
    ~WindowScreen();
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    // Draws what changed of the frame since the last show and shows it; the
    // blink phase and the cursor as for renderFrame.
    void show(const Frame& frame, bool blinkVisible, bool showCursor);
    // Shows the last picture again (after a resize or an expose).
    void redraw();
    // False after the renderer lost its textures: show() a picture again.
    bool holdsPicture() const { return holdsPicture_; }
    void forgetPicture();

    void toggleFullscreen();
    void setFullscreen(bool full);
    bool fullscreen() const;
    // A window made smaller than the minimum (by a manager that ignores the
    // hint) is given the minimum again.
    void keepMinimumSize();
    bool minimised() const;
    // Whether the event says another client destroyed the window.
    bool destroyedBy(const SDL_Event& event) const;
    // Shows `note` after the title, or the title alone for "".
    void setTitleNote(const std::string& note);
    // Another client's window (the screensaver's): no keyboard of ours.
    bool foreign() const { return foreign_; }
    // The display's refresh period, the shortest time between two presents.
    double refreshIntervalS() const;

private:
    static Result<std::unique_ptr<WindowScreen>> openForeign(const ForeignWindow& which);
    // `renderer` null: the window is drawn into its own surface.
    WindowScreen(SDL_Window* window, SDL_Renderer* renderer);

    void showThroughRenderer(const Frame& frame, bool blinkVisible, bool showCursor);
    bool prepareFrameTexture(Size size);
    SDL_Texture* prescaledFor(Area picture);
    void redrawThroughRenderer();

    void showOnSurface(const Frame& frame, ScreenLook look, const ChangedRegion& changed);
    void paintSurface(const std::vector<PixelArea>& changed);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool holdsPicture_ = false;
    bool coversDesktop_ = false;  // full screen without the window manager
    bool foreign_ = false;        // not ours: its size, title and place are its owner's
    // What changed since the picture was last drawn.
    ScreenChanges changes_;
    ScreenChanges::Consumer picture_ = changes_.addConsumer();

    // Through a renderer: the frame at its native size, enlarged as it is drawn.
    SDL_Texture* frameTexture_ = nullptr;
    Size frameSize_;
    SDL_Texture* prescaled_ = nullptr;  // the picture after the whole-factor enlargement
    Size prescaledSize_;
    bool prescaleUsable_ = true;

    // On the surface: the frame last shown, at native size, and where the
    // surface last took the picture.
    Image shown_;
    SharpScaler sharp_;
    const SDL_Surface* paintedSurface_ = nullptr;  // null: the surface must be painted whole
    Size paintedSurfaceSize_;
    Area paintedPicture_;
};

}  // namespace kaleidra
