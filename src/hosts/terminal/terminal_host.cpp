#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/signals/ending_signals.h"
#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_front_end.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_session.h"
#include "machine/failure.h"
#include "render/kept_frame.h"
#include "render/presentation_pacer.h"

namespace kaleidra {

namespace {

// A terminal parses all it is sent: half the display's rate is enough.
constexpr double kRefreshIntervalS = 1.0 / 30.0;
constexpr double kEscapeTimeoutS = 0.05;
// Every terminal answers the device attributes, which end the wait at
// once; a terminal just started (the program as its command) may take a
// while to answer the first time.
constexpr double kQueryTimeoutS = 2.0;
constexpr int kInterruptedStatus = 130;
constexpr int kHungUpStatus = 129;
constexpr CellPixels kAssumedCell{10, 20};

class TerminalHost : public Host {
public:
    TerminalHost(std::unique_ptr<TerminalSession> session, TerminalCapabilities capabilities,
                 const std::string& earlyInput)
        : session_(std::move(session)),
          screen_(capabilities),
          start_(std::chrono::steady_clock::now()),
          // A picture of the text screen draws its cursor; cells show the
          // terminal's own.
          pacer_(PacerSettings{kRefreshIntervalS, capabilities.method == PixelMethod::Symbols
                                                      ? BlinkDrawing::Text
                                                      : BlinkDrawing::TextAndCursor}) {
        size_ = session_->size();
        session_->setDeletesKittyImages(capabilities.method == PixelMethod::Kitty);
        std::vector<KeyEvent> ignored;
        decoder_.feed(earlyInput, ignored);  // typed-ahead keys count from the start
        earlyKeys_ = ignored;
    }

    ~TerminalHost() override { session_->restore(); }

    void present(const Frame& frame) override {
        kept_.keep(frame);
        haveFrame_ = true;
        pacer_.frameArrived();
        serviceScreen();
    }

    void pollEvents(EventSink& sink) override {
        readKeys(sink);
        serviceScreen();
    }

    void waitEvents(double deadline, WaitKind, EventSink& sink) override {
        serviceScreen();
        if (readKeys(sink)) return;
        const double wakeS = std::min(deadline, nextScreenEventS());
        if (session_->waitForInput(wakeS - now()) == InputState::HungUp) {
            throw ProgramEnd(kHungUpStatus, "the terminal hung up");
        }
        readKeys(sink);
        serviceScreen();
    }

    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    // The message is on the screen; any key ends the hold. The terminal is
    // given back at once, so the message that follows on standard error
    // stays in view on the normal screen.
    void holdFailure(const Frame& frame) override {
        present(frame);
        draw();  // at once, whatever the pace
        while (caughtEndingSignal() == 0) {
            if (session_->waitForInput(nextScreenEventS() - now()) == InputState::HungUp) break;
            std::vector<KeyEvent> keys;
            decoder_.feed(session_->readAvailable(), keys);
            if (decoder_.hasPending()) decoder_.flush(keys);
            if (!keys.empty()) break;
            serviceScreen();
        }
        session_->restore();
    }

    double paceSlackS() const override { return 0.004; }

private:
    // Pushes the keys that have come; true if there were any.
    bool readKeys(EventSink& sink) {
        std::vector<KeyEvent> keys;
        keys.swap(earlyKeys_);
        const std::string bytes = session_->readAvailable();
        if (!bytes.empty()) {
            decoder_.feed(bytes, keys);
            lastByteS_ = now();
        } else if (decoder_.hasPending() && now() - lastByteS_ >= kEscapeTimeoutS) {
            decoder_.flush(keys);
        }
        if (!keys.empty() && screen_.keyPressed()) pacer_.frameArrived();
        for (const KeyEvent& key : keys) {
            if (isInterruptKey(key)) throw ProgramEnd(kInterruptedStatus, "Ctrl+C");
            if (isSuspendKey(key)) {
                session_->suspend();
                continue;
            }
            sink.pushKey(key);
        }
        return !keys.empty();
    }

    // When the screen next needs the host on its own: a draw held back by
    // the rate limit, a blink turn, or the end of the wait for an escape
    // sequence's rest.
    double nextScreenEventS() const {
        double wakeS = haveFrame_ ? pacer_.nextWakeS(now()) : kForever;
        if (decoder_.hasPending()) wakeS = std::min(wakeS, lastByteS_ + kEscapeTimeoutS);
        return wakeS;
    }

    void serviceScreen() {
        if (session_->takeResize()) {
            // Cleared, so that no piece of the old picture stays.
            size_ = session_->size();
            screen_.clear();
            pacer_.pictureLost();
        }
        if (haveFrame_ && pacer_.due(now())) draw();
    }

    void draw() {
        const bool lit = pacer_.drawing(now(), kept_.frame);
        const std::string update = screen_.draw(kept_.frame, size_, lit);
        if (!update.empty()) session_->write(update);
        // Kitty's first picture comes a draw after the cells it clears.
        if (screen_.pending()) pacer_.frameArrived();
    }

    std::unique_ptr<TerminalSession> session_;
    TerminalScreen screen_;
    std::chrono::steady_clock::time_point start_;
    TerminalSize size_;
    KeyDecoder decoder_;
    std::vector<KeyEvent> earlyKeys_;
    double lastByteS_ = 0.0;

    KeptFrame kept_;
    bool haveFrame_ = false;
    PresentationPacer pacer_;
};

// Asks the terminal what it can do, waiting a moment at most for answers.
// Keys typed meanwhile are kept in `input` with the answers, which the key
// decoder skips.
TerminalCapabilities detectCapabilities(TerminalSession& session, std::string& input, bool utf8,
                                        const std::string& graphics) {
    TerminalCapabilities capabilities;
    capabilities.output.utf8 = utf8;
    session.write(capabilityQuery(!insideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"))));
    const auto start = std::chrono::steady_clock::now();
    QueryReplies replies;
    for (;;) {
        const double elapsedS =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsedS >= kQueryTimeoutS) break;
        if (session.waitForInput(kQueryTimeoutS - elapsedS) == InputState::HungUp) break;
        input += session.readAvailable();
        replies = parseQueryReplies(input);
        if (replies.complete) break;
    }
    capabilities.output.depth =
        chooseColourDepth(std::getenv("TERM"), std::getenv("COLORTERM"), replies);
    // --graphics first, then the environment, then what the terminal answers for.
    capabilities.method = choosePixelMethod(
        replies, graphics != "auto" ? graphics.c_str() : std::getenv("KALEIDRA_GRAPHICS"));
    capabilities.cell = replies.cell;
    if (capabilities.cell.width <= 0) capabilities.cell = session.size().cell;
    if (capabilities.cell.width <= 0 || capabilities.cell.height <= 0)
        capabilities.cell = kAssumedCell;
    return capabilities;
}

}  // namespace

Result<std::unique_ptr<Host>> openTerminalHost(const FrontendSettings& settings) {
    if (const std::string absence = terminalAbsence(); !absence.empty()) {
        return Error{absence +
                     "; use --frontend headless (with --keys or --keys-file) to run "
                     "without a terminal"};
    }
    Result<std::unique_ptr<TerminalSession>> session = TerminalSession::open();
    if (!session) return session.error();
    const bool utf8 = localeIsUtf8();
    if (!utf8) {
        // Said before the screen is taken over, so it is still there after the run.
        std::fputs(
            "kaleidra: the locale's character set is not UTF-8, so the terminal shows ASCII "
            "only\n",
            stderr);
    }
    std::string input;
    const TerminalCapabilities capabilities =
        detectCapabilities(**session, input, utf8, settings.graphics);
    return std::unique_ptr<Host>(
        std::make_unique<TerminalHost>(std::move(*session), capabilities, input));
}

bool terminalPresent() { return terminalAbsence().empty(); }

std::string terminalAbsence() {
    const bool input = isatty(STDIN_FILENO), output = isatty(STDOUT_FILENO);
    if (!input && !output) return "standard input and output are not a terminal";
    if (!input) return "standard input is not a terminal";
    if (!output) return "standard output is not a terminal";
    return unusableTerminal(std::getenv("TERM")).value_or("");
}

}  // namespace kaleidra
