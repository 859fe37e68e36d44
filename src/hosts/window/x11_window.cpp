#include "hosts/window/x11_window.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace kaleidra {

namespace {

volatile bool gDisplayLost = false;

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

X11Window x11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    return {info.info.x11.display, info.info.x11.window};
}

// Xlib reports a lost connection, then calls the exit handler: returning
// from both leaves the connection marked dead and the program running, so
// that it ends as a close would.
int onIoError(Display*) { return 0; }
void onIoErrorExit(Display*, void*) { gDisplayLost = true; }

int ignoreError(Display*, XErrorEvent*) { return 0; }

constexpr int kParentWaits = 50;
constexpr Uint32 kParentWaitMs = 4;

Window parentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    if (children != nullptr) XFree(children);
    return parent;
}

// Where the window was before it covered the desktop.
SDL_Rect gWindowed{0, 0, 0, 0};

}  // namespace

void watchWindow(SDL_Window* window) {
    const X11Window x11 = x11Of(window);
    if (x11.display == nullptr) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSetIOErrorHandler(onIoError);
    XSetIOErrorExitHandler(x11.display, onIoErrorExit, nullptr);
}

bool windowDestroyed(const SDL_Event& event, SDL_Window* window) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == x11Of(window).window;
}

bool displayLost() { return gDisplayLost; }

bool windowManagerDoesFullscreen(SDL_Window* window) {
    const X11Window x11 = x11Of(window);
    if (x11.display == nullptr) return true;
    const Atom supported = XInternAtom(x11.display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullscreen == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x11.display, DefaultRootWindow(x11.display), supported, 0, 4096, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data != nullptr) XFree(data);
    return found;
}

bool glOnlyInSoftware(SDL_Window* window) {
    const X11Window x = x11Of(window);
    if (x.display == nullptr) return false;
    if (const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
        forced != nullptr && *forced != '\0' && SDL_strcmp(forced, "0") != 0) {
        return true;
    }
    int opcode = 0, event = 0, error = 0;
    for (const char* direct : {"DRI3", "DRI2", "NV-GLX"}) {
        if (XQueryExtension(x.display, direct, &opcode, &event, &error)) return false;
    }
    return true;
}

bool x11DisplayReachable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

bool coverDesktop(SDL_Window* window, bool cover) {
    const X11Window x11 = x11Of(window);
    if (x11.display == nullptr) return false;
    SDL_Rect target{};
    if (cover) {
        SDL_GetWindowPosition(window, &gWindowed.x, &gWindowed.y);
        SDL_GetWindowSize(window, &gWindowed.w, &gWindowed.h);
        const int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &target) != 0) return false;
    } else {
        target = gWindowed;
    }
    // A window the manager does not manage is placed exactly where asked:
    // unmapped, taken out of the manager's frame onto the root window, and
    // mapped again. Going back, the manager takes it in as a new window.
    XUnmapWindow(x11.display, x11.window);
    XSync(x11.display, False);
    // The manager answers the unmap by taking the window out of its frame;
    // moved before it has, the window would land where the frame was.
    const Window root = DefaultRootWindow(x11.display);
    for (int wait = 0; wait < kParentWaits && parentOf(x11.display, x11.window) != root; ++wait) {
        SDL_Delay(kParentWaitMs);
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = cover ? True : False;
    XChangeWindowAttributes(x11.display, x11.window, CWOverrideRedirect, &attributes);
    XReparentWindow(x11.display, x11.window, root, target.x, target.y);
    XMoveResizeWindow(x11.display, x11.window, target.x, target.y, static_cast<unsigned>(target.w),
                      static_cast<unsigned>(target.h));
    XMapRaised(x11.display, x11.window);
    XSync(x11.display, False);
    if (cover) {
        // No manager gives it the keyboard: it takes it itself, once it is
        // viewable (focus on a window not yet mapped is refused, and the
        // keys that would end full screen would go elsewhere); a refusal
        // is no failure.
        XWindowAttributes shown{};
        for (int wait = 0; wait < kParentWaits; ++wait) {
            if (XGetWindowAttributes(x11.display, x11.window, &shown) != 0 &&
                shown.map_state == IsViewable) {
                break;
            }
            SDL_Delay(kParentWaitMs);
        }
        const XErrorHandler previous = XSetErrorHandler(ignoreError);
        XSetInputFocus(x11.display, x11.window, RevertToParent, CurrentTime);
        XSync(x11.display, False);
        XSetErrorHandler(previous);
    }
    return true;
}

}  // namespace kaleidra
