#include "hosts/window/window_host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "hosts/signals/ending_signals.h"
#include "hosts/window/compose_table.h"
#include "hosts/window/key_translation.h"
#include "hosts/window/screenshot_file.h"
#include "hosts/window/session_bus.h"
#include "hosts/window/window_front_end.h"
#include "hosts/window/x11_errors.h"
#include "hosts/window/x11_window.h"
#include "machine/failure.h"

namespace kaleidra {

namespace {

// Waits shorter than this sleep without SDL, whose timeouts are whole
// milliseconds; rounding them up would make the pace lag.
constexpr double kMillisecondS = 1e-3;
// A signal that comes just before a wait starts does not cut it short; no
// wait is longer than this, so such a signal is served soon all the same.
constexpr double kLongestWaitS = 0.5;

bool anyKeyEvent(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT;
}

}  // namespace

WindowHost::WindowHost(std::unique_ptr<WindowScreen> screen, ScreenRecordings* recordings)
    : screen_(std::move(screen)),
      start_(std::chrono::steady_clock::now()),
      pacer_({screen_->refreshIntervalS(), BlinkDrawing::TextAndCursor}),
      recordings_(recordings) {
    SDL_StartTextInput();
}

WindowHost::~WindowHost() {
    screen_.reset();
    // Closing the video subsystem talks to the X server too (see ~WindowScreen).
    if (displayLost()) return;
    SDL_StopTextInput();
    SDL_Quit();
}

double WindowHost::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void WindowHost::present(const Frame& frame) {
    pacer_.frameArrived();
    if (drawDue()) show(frame);
}

bool WindowHost::drawDue() {
    pacer_.setHidden(screen_->minimised());
    return pacer_.due(now());
}

void WindowHost::show(const Frame& frame) {
    const bool lit = pacer_.drawing(now(), frame);
    screen_->show(frame, lit, lit);
    // A picture the renderer could not take is drawn again at the next chance.
    if (!screen_->holdsPicture()) pacer_.pictureLost();
}

double WindowHost::nextDisplayMomentS() {
    pacer_.setHidden(screen_->minimised());
    return std::min(noteEndS_, pacer_.nextWakeS(now()));
}

void WindowHost::serviceDisplay(const Frame& frame) {
    if (now() >= noteEndS_) {
        screen_->setTitleNote(restingTitleNote());
        noteEndS_ = kForever;
    }
    if (drawDue()) show(frame);
}

void WindowHost::pollEvents(EventSink& sink) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (handleEvent(event, &sink) == EventOutcome::Close) throw ProgramEnd(0, "window closed");
    }
    if (displayLost()) throw ProgramEnd(0, "window closed");
    if (now() >= nextDisplayMomentS()) serviceDisplay(sink.currentFrame());
}

WindowHost::EventOutcome WindowHost::waitUntil(double untilS, EventSink* sink) {
    SDL_Event event;
    bool got = false;
    const double remainingS = std::min(untilS - now(), kLongestWaitS);
    if (caughtEndingSignal() != 0) {
        got = SDL_PollEvent(&event) != 0;
    } else if (remainingS >= kMillisecondS) {
        got = SDL_WaitEventTimeout(&event, static_cast<int>(remainingS / kMillisecondS)) != 0;
    } else if (SDL_PollEvent(&event) != 0) {
        got = true;
    } else if (remainingS > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(remainingS));
    }
    EventOutcome outcome = EventOutcome::Other;
    while (got) {
        outcome = std::max(outcome, handleEvent(event, sink));
        got = SDL_PollEvent(&event) != 0;
    }
    // A connection cut by another client ends the run as a close does.
    if (displayLost()) return EventOutcome::Close;
    return outcome;
}

void WindowHost::waitEvents(double deadline, WaitKind, EventSink& sink) {
    const double untilS = std::min(deadline, nextDisplayMomentS());
    if (waitUntil(untilS, &sink) == EventOutcome::Close) throw ProgramEnd(0, "window closed");
    if (now() >= nextDisplayMomentS()) serviceDisplay(sink.currentFrame());
}

void WindowHost::holdFailure(const Frame& frame) {
    // Keys typed before the message appeared must not dismiss it unseen.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    heldFrame_ = &frame;
    show(frame);
    while (caughtEndingSignal() == 0 &&
           waitUntil(nextDisplayMomentS(), nullptr) == EventOutcome::Other) {
        serviceDisplay(frame);
    }
    heldFrame_ = nullptr;
}

WindowHost::EventOutcome WindowHost::handleEvent(const SDL_Event& event, EventSink* sink) {
    if (event.type == SDL_QUIT || screen_->destroyedBy(event)) return EventOutcome::Close;
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                return EventOutcome::Close;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                screen_->keepMinimumSize();
                screen_->redraw();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                screen_->redraw();
                break;
            default:
                break;
        }
        return EventOutcome::Other;
    }
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        screen_->forgetPicture();
        pacer_.pictureLost();
        return EventOutcome::Other;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (sink != nullptr) sink->pushClick();
        return EventOutcome::Other;
    }
    // The screensaver's keys are its framework's, which ends it on one.
    if (screen_->foreign()) return EventOutcome::Other;
    const TranslatedInput input = translateInput(event, SDL_GetModState());
    // The screen a capture key takes: the failure on show, or the program's.
    const auto screen = [&]() -> std::optional<Frame> {
        if (heldFrame_ != nullptr) return *heldFrame_;
        if (sink != nullptr) return sink->currentFrame();
        return std::nullopt;
    };
    switch (input.action) {
        case WindowAction::ToggleFullscreen:
            screen_->toggleFullscreen();
            break;
        case WindowAction::SaveScreenshot:
            if (const std::optional<Frame> frame = screen()) saveScreenshot(*frame);
            break;
        case WindowAction::ToggleRecording:
            if (const std::optional<Frame> frame = screen()) toggleRecording(*frame);
            break;
        case WindowAction::None:
            break;
    }
    if (input.action != WindowAction::None) return EventOutcome::Other;
    if (sink != nullptr) {
        for (const KeyEvent& key : input.keys) sink->pushKey(key);
    }
    return anyKeyEvent(event) ? EventOutcome::Key : EventOutcome::Other;
}

void WindowHost::saveScreenshot(const Frame& frame) {
    const Result<std::string> path = kaleidra::saveScreenshot(frame);
    // Said on the title bar for a moment, where it is seen; the picture
    // itself stays as the screenshot has it.
    if (path) {
        std::cerr << "kaleidra: screenshot saved as " << *path << "\n";
        screen_->setTitleNote("saved " + *path);
    } else {
        std::cerr << "kaleidra: " << path.error().message << "\n";
        screen_->setTitleNote("screenshot not saved");
    }
    noteEndS_ = now() + kTitleNoteS;
}

std::string WindowHost::restingTitleNote() const {
    // The title bar says so for as long as Shift+F12's recording runs.
    const bool recording = keyRecording_ && recordings_->running(*keyRecording_);
    return recording ? "recording (Shift+F12 ends it)" : "";
}

void WindowHost::toggleRecording(const Frame& frame) {
    if (recordings_ == nullptr) return;
    if (keyRecording_ && recordings_->running(*keyRecording_)) {
        const std::string path = recordings_->path(*keyRecording_);
        const Status stopped = recordings_->stop(*keyRecording_, now());
        keyRecording_.reset();
        if (stopped) {
            std::cerr << "kaleidra: recording saved as " << path << "\n";
            screen_->setTitleNote("saved " + path);
        } else {
            std::cerr << "kaleidra: " << stopped.error().message << "\n";
            screen_->setTitleNote("recording not saved");
        }
        noteEndS_ = now() + kTitleNoteS;
        return;
    }
    const std::string path = unusedCaptureName("gif");
    Result<ScreenRecordings::Id> started = recordings_->start(path, frame, now());
    if (started) {
        keyRecording_ = *started;
        std::cerr << "kaleidra: recording " << path << " (Shift+F12 ends it)\n";
        screen_->setTitleNote(restingTitleNote());
        noteEndS_ = kForever;
    } else {
        std::cerr << "kaleidra: " << started.error().message << "\n";
        screen_->setTitleNote("cannot record");
        noteEndS_ = now() + kTitleNoteS;
    }
}

Result<std::unique_ptr<Host>> openWindowHost(const FrontendSettings& settings) {
    // Before SDL starts: it restores the handler it found when it quits,
    // and that is when late errors are read.
    tolerateVanishedWindows();
    // Ending signals are the run's own business (see ending_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL asks for the session bus and opens the input method once, as it
    // starts.
    const int started = [] {
        const ScopedEnvironmentVariable noBusSearch = unfindableSessionBusSkipped();
        const ComposeShortcut compose;
        return SDL_Init(SDL_INIT_VIDEO);
    }();
    if (started != 0) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    // SDL falls back on drivers that show nothing; a window nobody can see
    // would wait for ever for keys nobody can type.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool invisible = driver != nullptr &&
                           (std::strcmp(driver, "offscreen") == 0 ||
                            std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0);
    if (invisible && (asked == nullptr || std::strstr(asked, driver) == nullptr)) {
        const std::string name = driver;
        SDL_Quit();
        return Error{"cannot open a window: no display here (only SDL's \"" + name +
                     "\" driver, which shows nothing)"};
    }
    Result<std::unique_ptr<WindowScreen>> screen = WindowScreen::open(settings);
    if (!screen) {
        SDL_Quit();
        return screen.error();
    }
    return std::unique_ptr<Host>(
        std::make_unique<WindowHost>(std::move(*screen), settings.recordings));
}

bool windowDisplayPresent() {
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) return false;
    // A display named but not reachable is no display. Only the drivers of
    // the displays named are tried: SDL would go on to others that show
    // nothing, and their libraries print complaints of their own.
    if (named("SDL_VIDEODRIVER")) {
        const ScopedEnvironmentVariable noBusSearch = unfindableSessionBusSkipped();
        const ComposeShortcut compose;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return true;
    }
    const bool wayland = named("WAYLAND_DISPLAY") &&
                         (named("XDG_RUNTIME_DIR") || std::getenv("WAYLAND_DISPLAY")[0] == '/');
    if (wayland && SDL_VideoInit("wayland") == 0) {
        SDL_VideoQuit();
        return true;
    }
    return named("DISPLAY") && x11DisplayReachable();
}

}  // namespace kaleidra
