#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/frame_image.h"
#include "hosts/presentation/blink_phase.h"
#include "hosts/signals/ending_signals.h"
#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_front_end.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/text_screen.h"
#include "machine/failure.h"

namespace kaleidra {

namespace {

constexpr double kMinDrawIntervalS = 1.0 / 30.0;
constexpr double kEscapeTimeoutS = 0.05;
constexpr double kQueryTimeoutS = 0.1;
constexpr int kNeededRows = 25;
constexpr int kNeededColumns = 80;
constexpr int kInterruptedStatus = 130;
constexpr int kHungUpStatus = 129;
constexpr CellPixels kAssumedCell{10, 20};
constexpr char kBeginUpdate[] = "\x1b[?2026h\x1b[?25l";
constexpr char kEndUpdate[] = "\x1b[?2026l";
constexpr char kClearScreen[] = "\x1b[0m\x1b[2J";
constexpr char kDeleteKittyImages[] = "\x1b_Ga=d,d=A\x1b\\";

std::string cursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// The frame the terminal shows, with its own copy of the screen's contents:
// a resize or a blink turn redraws it without the program presenting again.
struct KeptFrame {
    Frame frame;
    std::vector<TextCell> cells;
    std::vector<std::uint8_t> pixels;

    void keep(const Frame& source) {
        frame = source;
        cells.assign(source.cells, source.cells + source.textRows * source.textColumns);
        frame.cells = cells.data();
        if (source.isText) {
            pixels.clear();
            frame.pixels = nullptr;
        } else {
            pixels.assign(source.pixels, source.pixels + source.width * source.height);
            frame.pixels = pixels.data();
        }
    }
};

class TerminalHost : public Host {
public:
    TerminalHost(std::unique_ptr<TerminalSession> session, TerminalCapabilities capabilities,
                 const std::string& earlyInput)
        : session_(std::move(session)),
          capabilities_(capabilities),
          painter_(capabilities.method, capabilities.cell),
          start_(std::chrono::steady_clock::now()) {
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
        // The terminal shows the cursor itself; only blinking text turns.
        blinks_ = hasBlinkingText(frame);
        drawPending_ = true;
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
        lastDrawS_ = -kForever;
        serviceScreen();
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
        double wakeS = kForever;
        if (drawPending_) wakeS = std::min(wakeS, lastDrawS_ + kMinDrawIntervalS);
        if (haveFrame_ && blinks_) {
            wakeS = std::min(wakeS, nextBlinkTurn(now()));
        }
        if (decoder_.hasPending()) wakeS = std::min(wakeS, lastByteS_ + kEscapeTimeoutS);
        return wakeS;
    }

    void serviceScreen() {
        if (session_->takeResize()) {
            size_ = session_->size();
            shown_ = CellGrid{};
            imageDrawn_ = false;
            drawPending_ = haveFrame_;
        }
        if (haveFrame_ && blinks_ && blinkLitAt(now()) != drawnBlinkVisible_) {
            drawPending_ = true;
        }
        if (drawPending_ && now() >= lastDrawS_ + kMinDrawIntervalS) draw();
    }

    void draw() {
        drawPending_ = false;
        lastDrawS_ = now();
        const Frame& frame = kept_.frame;
        std::string out = kBeginUpdate;
        const bool tooSmall = size_.rows < kNeededRows || size_.columns < kNeededColumns;
        const bool pixelImage = !frame.isText && capabilities_.method != PixelMethod::Symbols;
        if (imageShown_ && (tooSmall || !pixelImage)) {
            if (capabilities_.method == PixelMethod::Kitty) out += kDeleteKittyImages;
            out += kClearScreen;
            imageShown_ = false;
            shown_ = CellGrid{};
        }
        if (tooSmall) {
            drawCells(tooSmallGrid(size_.rows, size_.columns, kNeededRows, kNeededColumns), out);
        } else if (frame.isText) {
            drawnBlinkVisible_ = blinkLitAt(lastDrawS_);
            drawCells(textScreenGrid(frame, drawnBlinkVisible_, size_.rows, size_.columns), out);
            if (frame.cursorVisible) {
                const Placement place =
                    centred(size_.rows, size_.columns, frame.textRows, frame.textColumns);
                out += cursorTo(place.row + frame.cursorRow, place.column + frame.cursorColumn);
                out += "\x1b[?25h";
            }
        } else if (!pixelImage) {
            const double aspect = size_.cell.width > 0
                                      ? static_cast<double>(size_.cell.height) / size_.cell.width
                                      : 2.0;
            CellGrid grid(size_.rows, size_.columns);
            renderFrame(frame, picture_);
            painter_.drawSymbols(picture_, fitPicture(size_.rows, size_.columns, aspect), grid);
            drawCells(grid, out);
        } else {
            drawImage(frame, out);
        }
        out += kEndUpdate;
        session_->write(out);
    }

    void drawCells(const CellGrid& grid, std::string& out) {
        appendGridChanges(shown_, grid, capabilities_.depth, out);
        shown_ = grid;
    }

    void drawImage(const Frame& frame, std::string& out) {
        if (imageDrawn_ && imageVersion_ == frame.version) return;
        const CellPixels cell = capabilities_.cell;
        // A sixel image reaching the last row would scroll the screen.
        const int rows = capabilities_.method == PixelMethod::Sixel ? size_.rows - 1 : size_.rows;
        const Placement place =
            fitPicture(rows, size_.columns, static_cast<double>(cell.height) / cell.width);
        if (!imageShown_) {
            drawCells(CellGrid(size_.rows, size_.columns), out);
        } else if (capabilities_.method == PixelMethod::Kitty) {
            out += kDeleteKittyImages;
        }
        out += cursorTo(place.row, place.column);
        renderFrame(frame, picture_);
        out += painter_.pixelImage(picture_, place);
        imageShown_ = true;
        imageDrawn_ = true;
        imageVersion_ = frame.version;
    }

    std::unique_ptr<TerminalSession> session_;
    TerminalCapabilities capabilities_;
    GraphicsPainter painter_;
    std::chrono::steady_clock::time_point start_;
    TerminalSize size_;
    KeyDecoder decoder_;
    std::vector<KeyEvent> earlyKeys_;
    double lastByteS_ = 0.0;

    KeptFrame kept_;
    Image picture_;  // the kept frame's pixels, drawn again into the same buffer
    bool haveFrame_ = false;
    bool blinks_ = false;
    bool drawPending_ = false;
    bool drawnBlinkVisible_ = true;
    double lastDrawS_ = -kForever;
    CellGrid shown_;
    bool imageShown_ = false;  // a sixel or kitty image is on the screen
    bool imageDrawn_ = false;  // ... and it shows imageVersion_ at the current size
    std::uint64_t imageVersion_ = 0;
};

// Asks the terminal what it can do, waiting a moment at most for answers.
// Keys typed meanwhile are kept in `input` with the answers, which the key
// decoder skips.
TerminalCapabilities detectCapabilities(TerminalSession& session, std::string& input) {
    TerminalCapabilities capabilities;
    capabilities.depth = colourDepthFrom(std::getenv("COLORTERM"));
    session.write(capabilityQuery());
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
    capabilities.method = choosePixelMethod(replies, std::getenv("KALEIDRA_GRAPHICS"));
    capabilities.cell = replies.cell;
    if (capabilities.cell.width <= 0) capabilities.cell = session.size().cell;
    if (capabilities.cell.width <= 0 || capabilities.cell.height <= 0)
        capabilities.cell = kAssumedCell;
    return capabilities;
}

}  // namespace

Result<std::unique_ptr<Host>> openTerminalHost(const FrontendSettings&) {
    Result<std::unique_ptr<TerminalSession>> session = TerminalSession::open();
    if (!session) return session.error();
    std::string input;
    const TerminalCapabilities capabilities = detectCapabilities(**session, input);
    return std::unique_ptr<Host>(
        std::make_unique<TerminalHost>(std::move(*session), capabilities, input));
}

bool terminalPresent() {
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !dumb;
}

}  // namespace kaleidra
