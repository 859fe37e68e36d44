#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/shared/blink_phase.h"
#include "hosts/signals/ending_signals.h"
#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/terminal_front_end.h"
#include "hosts/terminal/terminal_session.h"
#include "hosts/terminal/text_overlay.h"
#include "hosts/terminal/text_screen.h"
#include "machine/failure.h"
#include "render/frame_image.h"
#include "render/kept_frame.h"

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

class TerminalHost : public Host {
public:
    TerminalHost(std::unique_ptr<TerminalSession> session, TerminalCapabilities capabilities,
                 const std::string& earlyInput)
        : session_(std::move(session)),
          capabilities_(capabilities),
          painter_(capabilities.method, capabilities.cell, capabilities.output.utf8),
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
            // Cleared, so that no piece of the old picture stays.
            size_ = session_->size();
            clearPending_ = true;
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
        out_ = kBeginUpdate;
        const bool tooSmall = size_.rows < kNeededRows || size_.columns < kNeededColumns;
        const bool pixelImage = !frame.isText && capabilities_.method != PixelMethod::Symbols;
        if (clearPending_ || (imageShown_ && (tooSmall || !pixelImage))) {
            if (capabilities_.method == PixelMethod::Kitty) out_ += kDeleteKittyImages;
            out_ += kClearScreen;
            clearPending_ = false;
            imageShown_ = false;
            shown_ = CellGrid{};
        }
        if (tooSmall) {
            drawCells(tooSmallGrid(size_.rows, size_.columns, kNeededRows, kNeededColumns));
        } else if (frame.isText) {
            drawnBlinkVisible_ = blinkLitAt(lastDrawS_);
            drawCells(textScreenGrid(frame, drawnBlinkVisible_, size_.rows, size_.columns,
                                     capabilities_.output.utf8));
            if (frame.cursorVisible) {
                const Placement place =
                    centred(size_.rows, size_.columns, frame.textRows, frame.textColumns);
                out_ += cursorTo(place.row + frame.cursorRow, place.column + frame.cursorColumn);
                out_ += "\x1b[?25h";
            }
        } else if (!pixelImage) {
            drawSymbolPicture(frame);
        } else {
            drawImage(frame);
        }
        out_ += kEndUpdate;
        session_->write(out_);
    }

    void drawCells(const CellGrid& grid) {
        appendGridChanges(shown_, grid, capabilities_.output, out_);
        shown_ = grid;
    }

    // The picture's cells and the text over them, written where they changed.
    void drawSymbolPicture(const Frame& frame) {
        const double aspect =
            size_.cell.width > 0 ? static_cast<double>(size_.cell.height) / size_.cell.width : 2.0;
        const Placement place = fitPicture(size_.rows, size_.columns, aspect);
        renderFrame(frame, picture_);
        painter_.update(picture_, place);
        if (screen_.rows != size_.rows || screen_.columns != size_.columns) {
            screen_ = CellGrid(size_.rows, size_.columns);
        } else {
            std::fill(screen_.cells.begin(), screen_.cells.end(), ScreenCell{});
        }
        const CellGrid& symbols = painter_.symbols();
        for (int row = 0; row < symbols.rows; ++row) {
            std::copy_n(symbols.cells.begin() + row * symbols.columns, symbols.columns,
                        screen_.cells.begin() + (place.row + row) * screen_.columns + place.column);
        }
        for (const PlacedCell& text :
             textOverlay(frame, place, size_.rows, size_.columns, capabilities_.output.utf8)) {
            screen_.at(text.row, text.column) = text.cell;
        }
        drawCells(screen_);
    }

    // The part of the image whose pixels changed, or that text over it left,
    // then the text that it covered or that is new.
    void drawImage(const Frame& frame) {
        const CellPixels cell = capabilities_.cell;
        const bool kitty = capabilities_.method == PixelMethod::Kitty;
        // A sixel image reaching the last row would scroll the screen.
        const int rows = kitty ? size_.rows : size_.rows - 1;
        const Placement place =
            fitPicture(rows, size_.columns, static_cast<double>(cell.height) / cell.width);
        if (!imageShown_) {
            drawCells(CellGrid(size_.rows, size_.columns));
            painter_.forget();
            overlayShown_.clear();
            kittyLayers_ = 0;
        }
        renderFrame(frame, picture_);
        CellArea redrawn = painter_.update(picture_, place);
        std::vector<PlacedCell> overlay =
            textOverlay(frame, place, size_.rows, size_.columns, capabilities_.output.utf8);
        const auto inPicture = [&](const PlacedCell& text) {
            return text.row >= place.row && text.row < place.row + place.rows &&
                   text.column >= place.column && text.column < place.column + place.columns;
        };
        // Which text stands where, now and before, so that each cell is
        // looked up once.
        const auto cellsAt = [&](const std::vector<PlacedCell>& cells, std::vector<int>& at) {
            at.assign(static_cast<std::size_t>(size_.rows * size_.columns), -1);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                at[static_cast<std::size_t>(cells[i].row * size_.columns + cells[i].column)] =
                    static_cast<int>(i);
            }
        };
        cellsAt(overlay, overlayAt_);
        cellsAt(overlayShown_, overlayShownAt_);
        const auto indexOf = [&](const std::vector<int>& at, const PlacedCell& placed) {
            return at[static_cast<std::size_t>(placed.row * size_.columns + placed.column)];
        };
        // Text that went away: the picture again beneath it, or a blank beside it.
        std::vector<PlacedCell> text;
        for (const PlacedCell& old : overlayShown_) {
            if (indexOf(overlayAt_, old) >= 0) continue;
            if (inPicture(old)) {
                redrawn =
                    unite(redrawn, CellArea{old.row - place.row, old.column - place.column, 1, 1});
            } else {
                text.push_back({old.row, old.column, ScreenCell{}});
            }
        }
        // Kitty shows a picture through text over it: the cells of text are
        // filled in the picture, those that come or change with it.
        std::vector<PlacedCell> covers;
        if (kitty) {
            for (const PlacedCell& now : overlay) {
                if (!inPicture(now)) continue;
                const PlacedCell relative{now.row - place.row, now.column - place.column, now.cell};
                covers.push_back(relative);
                const int before = indexOf(overlayShownAt_, now);
                if (before < 0 || !(overlayShown_[static_cast<std::size_t>(before)] == now)) {
                    redrawn = unite(redrawn, CellArea{relative.row, relative.column, 1, 1});
                }
            }
        }
        int layer = kKittyLowestLayer;
        if (kitty && !redrawn.empty()) {
            // Kitty keeps every image placed: each part goes over the last
            // one, and every so many the picture is replaced whole.
            const bool whole = redrawn == CellArea{0, 0, place.rows, place.columns};
            if (whole || kittyLayers_ >= kKittyLayers) {
                redrawn = CellArea{0, 0, place.rows, place.columns};
                out_ += kDeleteKittyImages;
                kittyLayers_ = 0;
            }
            layer = kKittyLowestLayer + kittyLayers_++;
        }
        if (!redrawn.empty()) {
            out_ += cursorTo(place.row + redrawn.row, place.column + redrawn.column);
            out_ += painter_.pixelImage(redrawn, layer, covers);
        }
        // A sixel image's last band reaches into the row below it.
        const int reach = kitty ? 0 : 1;
        const auto inRedrawn = [&](const PlacedCell& placed) {
            const int row = placed.row - place.row, column = placed.column - place.column;
            return !redrawn.empty() && row >= redrawn.row &&
                   row < redrawn.row + redrawn.rows + reach && column >= redrawn.column &&
                   column < redrawn.column + redrawn.columns;
        };
        for (const PlacedCell& now : overlay) {
            const int before = indexOf(overlayShownAt_, now);
            const bool shownBefore =
                before >= 0 && overlayShown_[static_cast<std::size_t>(before)] == now;
            if (!shownBefore || (!kitty && inRedrawn(now))) text.push_back(now);
        }
        appendCells(text, capabilities_.output, out_);
        overlayShown_ = std::move(overlay);
        imageShown_ = true;
    }

    static CellArea unite(CellArea a, CellArea b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        const int top = std::min(a.row, b.row), left = std::min(a.column, b.column);
        const int bottom = std::max(a.row + a.rows, b.row + b.rows);
        const int right = std::max(a.column + a.columns, b.column + b.columns);
        return {top, left, bottom - top, right - left};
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
    std::string out_;                       // what one draw writes, its buffer kept
    CellGrid shown_;                        // what the terminal shows, as cells
    CellGrid screen_;                       // the next screen of a symbols picture, its buffer kept
    bool clearPending_ = false;             // the next draw starts on a cleared screen
    bool imageShown_ = false;               // a sixel or kitty image is on the screen
    std::vector<PlacedCell> overlayShown_;  // the text written over it
    int kittyLayers_ = 0;                   // kitty images placed since the last whole one
    std::vector<int> overlayAt_, overlayShownAt_;  // per cell: its text's index, or -1
};

// Asks the terminal what it can do, waiting a moment at most for answers.
// Keys typed meanwhile are kept in `input` with the answers, which the key
// decoder skips.
TerminalCapabilities detectCapabilities(TerminalSession& session, std::string& input, bool utf8) {
    TerminalCapabilities capabilities;
    capabilities.output.utf8 = utf8;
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
    capabilities.output.depth =
        chooseColourDepth(std::getenv("TERM"), std::getenv("COLORTERM"), replies);
    capabilities.method = choosePixelMethod(replies, std::getenv("KALEIDRA_GRAPHICS"));
    capabilities.cell = replies.cell;
    if (capabilities.cell.width <= 0) capabilities.cell = session.size().cell;
    if (capabilities.cell.width <= 0 || capabilities.cell.height <= 0)
        capabilities.cell = kAssumedCell;
    return capabilities;
}

}  // namespace

Result<std::unique_ptr<Host>> openTerminalHost(const FrontendSettings&) {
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
    const TerminalCapabilities capabilities = detectCapabilities(**session, input, utf8);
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
