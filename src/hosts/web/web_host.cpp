#include "hosts/web/web_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "capture/text_dump.h"
#include "hosts/shared/capture_name.h"
#include "hosts/web/core/browser_keys.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_front_end.h"
#include "render/blink_phase.h"

namespace kaleidra {

namespace {

// The longest the program draws without letting the page's event loop run,
// so that a run at full speed never freezes the tab.
constexpr double kBusySliceS = 0.05;
constexpr int kLitPhase = 0;
constexpr int kDarkPhase = 1;

void downloadScreenshot(const Frame& frame, const std::string& name) {
    // As every screenshot is: native size, blinking text lit, no cursor.
    CanvasPicture shot;
    drawCanvasPicture(frame, true, false, shot);
    const PngDensity density = screenshotDensity(shot.width, shot.height);
    page::downloadPng(shot.rgba.data(), shot.width, shot.height, density.x, density.y,
                      name.c_str());
}

std::string keyNameLines() {
    std::string lines;
    for (const std::string_view name : translatedKeyNames()) {
        lines.append(name);
        lines += '\n';
    }
    return lines;
}

}  // namespace

WebHost::WebHost(ScreenRecordings* recordings)
    : pacer_({kUsualRefreshIntervalS, BlinkDrawing::None}),
      consumers_{changes_.addConsumer(), changes_.addConsumer()},
      lastTurnS_(page::nowS()),
      recordings_(recordings) {
    page::takeKeyNames(keyNameLines().c_str());
    // A file in the page's memory is lost with the page: each goes to the
    // browser as soon as it is whole.
    if (recordings_ != nullptr) {
        recordings_->onFinished([this](const std::string& path) { deliverRecording(path); });
    }
}

WebHost::~WebHost() {
    if (recordings_ != nullptr) recordings_->onFinished(nullptr);
}

double WebHost::now() const { return page::nowS(); }

void WebHost::present(const Frame& frame) {
    pacer_.frameArrived();
    if (pacer_.due(now())) show(frame);
}

void WebHost::drawPhase(int phase) {
    // The lit phase shows the cursor too: they blink together.
    const ScreenLook look{phase == kLitPhase, phase == kLitPhase};
    const ChangedRegion region = changes_.regionFor(consumers_[phase], look);
    if (region.empty()) return;
    CanvasPicture& picture = pictures_[phase];
    for (const PixelArea& area :
         drawCanvasPicture(changes_.frame(), look.blinkLit, look.cursor, region.areas(), picture)) {
        page::drawPicture(phase, picture.rgba.data(), picture.width, picture.height, area.x, area.y,
                          area.width, area.height);
    }
    changes_.drew(consumers_[phase], look);
}

void WebHost::showText(const Frame& frame) {
    if (!reading_.follow(frame)) return;
    std::string text;
    for (const std::string& line : reading_.lines()) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    page::showText(text.c_str());
}

void WebHost::show(const Frame& frame) {
    // The page turns the blink itself: the pacer only keeps the rate.
    pacer_.drawing(now(), frame);
    changes_.take(frame);
    const bool blinks = frameBlinks(frame);
    drawPhase(kLitPhase);
    // The dark phase's changes wait in its region until it blinks again.
    if (blinks) drawPhase(kDarkPhase);
    if (frame.version != textVersion_ || !textShown_) {
        showText(frame);
        textVersion_ = frame.version;
        textShown_ = true;
    }
    page::showPictures(blinks, kBlinkHalfPeriodS);
}

double WebHost::nextDisplayMomentS() const { return pacer_.nextWakeS(now()); }

void WebHost::serviceDisplay(const Frame& frame) {
    if (pacer_.due(now())) show(frame);
}

void WebHost::suspendUntil(double untilS, const char* state) {
    page::wait(std::isinf(untilS) ? kForever : std::max(0.0, untilS - now()), state);
    lastTurnS_ = now();
}

bool WebHost::takeEvents(EventSink* sink) {
    bool gotKey = false;
    char name[64];
    int modifiers = 0;
    for (;;) {
        const page::EventKind kind = page::nextEvent(name, sizeof name, &modifiers);
        if (kind == page::EventKind::None) return gotKey;
        if (kind == page::EventKind::Click) {
            if (sink != nullptr) sink->pushClick();
            continue;
        }
        if (kind == page::EventKind::Screenshot || kind == page::EventKind::Record) {
            const auto act = [&](const Frame& screen) {
                if (kind == page::EventKind::Screenshot) {
                    saveScreenshot(screen);
                } else {
                    toggleRecording(screen);
                }
            };
            if (heldFrame_ != nullptr) {
                act(*heldFrame_);
            } else if (sink != nullptr) {
                act(sink->currentFrame());
            }
            continue;
        }
        const std::optional<KeyEvent> key =
            translateBrowserKey(name, static_cast<std::uint8_t>(modifiers));
        if (!key) continue;
        gotKey = true;
        if (sink != nullptr) sink->pushKey(*key);
    }
}

void WebHost::pollEvents(EventSink& sink) {
    // A long stretch of drawing (a run at full speed) lets the page breathe.
    if (now() - lastTurnS_ >= kBusySliceS) suspendUntil(now());
    takeEvents(&sink);
    if (now() >= nextDisplayMomentS()) serviceDisplay(sink.currentFrame());
}

void WebHost::waitEvents(double deadline, WaitKind kind, EventSink& sink) {
    const bool settled = kind == WaitKind::Key && !pacer_.pending();
    suspendUntil(std::min(deadline, nextDisplayMomentS()), settled ? "key" : "busy");
    takeEvents(&sink);
    if (now() >= nextDisplayMomentS()) serviceDisplay(sink.currentFrame());
}

void WebHost::holdFailure(const Frame& frame) {
    // Keys typed before the message appeared must not dismiss it unseen.
    page::dropQueuedKeys();
    heldFrame_ = &frame;
    show(frame);
    standingNote_ = "Press a key to close the program.";
    note("");
    for (;;) {
        suspendUntil(nextDisplayMomentS(), "failure");
        if (takeEvents(nullptr)) break;
        serviceDisplay(frame);
    }
    standingNote_.clear();
    note("");
    heldFrame_ = nullptr;
}

void WebHost::saveScreenshot(const Frame& frame) {
    const std::string name = captureFileNameNow("png");
    downloadScreenshot(frame, name);
    note("Screenshot saved as " + name + ".");
    std::cout << "kaleidra: Screenshot saved as " << name << "." << std::endl;
}

void WebHost::toggleRecording(const Frame& frame) {
    if (recordings_ == nullptr) return;
    if (buttonRecording_) {
        const Status stopped = recordings_->stop(*buttonRecording_, now());
        buttonRecording_.reset();
        page::showRecording(false);
        if (!stopped) {
            note("The recording was not saved: " + stopped.error().message);
            std::cerr << "kaleidra: " << stopped.error().message << std::endl;
        }
        return;
    }
    // The file lives in the page's memory until it is handed over.
    const std::string path = "/tmp/" + captureFileNameNow("gif");
    Result<ScreenRecordings::Id> started = recordings_->start(path, frame, now());
    if (!started) {
        note("Cannot record: " + started.error().message);
        std::cerr << "kaleidra: " << started.error().message << std::endl;
        return;
    }
    buttonRecording_ = *started;
    page::showRecording(true);
    note("Recording\u2026 Stop recording saves it as a GIF.");
}

void WebHost::deliverRecording(const std::string& path) noexcept {
    try {
        // However it ended (the button, the run's end), the button's
        // recording is over once it is here.
        if (buttonRecording_ && !recordings_->running(*buttonRecording_)) {
            buttonRecording_.reset();
            page::showRecording(false);
        }
        // Standard output, a device or a FIFO took it as it came.
        struct stat file {};
        if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return;
        const std::string name = path.substr(path.rfind('/') + 1);
        page::downloadStoredFile(path.c_str(), name.c_str(), "image/gif");
        note("Recording saved as " + name + ".");
        std::cout << "kaleidra: Recording saved as " << name << "." << std::endl;
    } catch (const std::bad_alloc&) {
        page::setStatus("The recording could not be handed over: out of memory.");
    }
}

void WebHost::note(const std::string& text) {
    const std::string line = standingNote_.empty() ? text
                             : text.empty()        ? standingNote_
                                                   : text + " " + standingNote_;
    page::setStatus(line.c_str());
}

Status writePageCapture(CaptureKind kind, const Frame& frame, const std::string& path) {
    // Standard output is the browser's console, as for any other output.
    if (path == "-") return writeCapture(kind, frame, path);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (kind == CaptureKind::Screenshot) {
        downloadScreenshot(frame, name);
    } else {
        const std::string text = formatTextDump(frame);
        page::downloadFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                           name.c_str(), "text/plain;charset=utf-8");
    }
    return done();
}

Result<std::unique_ptr<Host>> openWebHost(const FrontendSettings& settings) {
    return std::unique_ptr<Host>(std::make_unique<WebHost>(settings.recordings));
}

bool webPagePresent() { return true; }

}  // namespace kaleidra
