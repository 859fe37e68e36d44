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
#include "hosts/terminal/escape_sequences.h"
#include "hosts/terminal/graphics_picture.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/picture_screen.h"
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
// Every terminal answers the device attributes, which end the wait at
// once; a terminal just started (the program as its command) may take a
// while to answer the first time.
constexpr double kQueryTimeoutS = 2.0;
constexpr int kInterruptedStatus = 130;
constexpr int kHungUpStatus = 129;
constexpr CellPixels kAssumedCell{10, 20};
// With pixel graphics, a text screen at least this much larger as a
// picture than as one cell per character is drawn as the picture.
constexpr double kEnlargedTextScreen = 1.5;

// How a frame is drawn on this terminal.
enum class Layout {
    TextCells,       // text mode, one cell per character
    TextPicture,     // text mode as a picture (pixel graphics, a terminal too small or large)
    SymbolsPicture,  // block symbols and text over them
    PixelPicture,    // sixel or kitty images and text over them
};

std::unique_ptr<PictureScreen> makePictureScreen(const TerminalCapabilities& capabilities) {
    switch (capabilities.method) {
        case PixelMethod::Sixel:
            return std::make_unique<PictureScreen>(makeSixelProtocol(), capabilities.cell);
        case PixelMethod::Kitty:
            return std::make_unique<PictureScreen>(makeKittyProtocol(), capabilities.cell);
        case PixelMethod::Symbols:
            break;
    }
    return nullptr;
}

class TerminalHost : public Host {
public:
    TerminalHost(std::unique_ptr<TerminalSession> session, TerminalCapabilities capabilities,
                 const std::string& earlyInput)
        : session_(std::move(session)),
          capabilities_(capabilities),
          painter_(capabilities.output.utf8),
          pictures_(makePictureScreen(capabilities)),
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
        // The terminal shows the cursor itself; only blinking text turns,
        // and the cursor in a picture of the text screen.
        blinks_ =
            layoutOf(frame) == Layout::TextPicture ? frameBlinks(frame) : hasBlinkingText(frame);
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
        if (!keys.empty() && noteShown_) {
            // The note on hidden rows has been seen: the row is the screen's again.
            noteShown_ = false;
            drawPending_ = true;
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

    double cellAspect() const {
        const CellPixels cell = pictures_ ? capabilities_.cell : size_.cell;
        return cell.width > 0 && cell.height > 0 ? static_cast<double>(cell.height) / cell.width
                                                 : 2.0;
    }

    // Where a picture goes: as large as fits at 4:3.
    Placement picturePlace() const {
        const int rows = pictures_ ? pictures_->pictureRows(size_.rows) : size_.rows;
        return fitPicture(rows, size_.columns, cellAspect());
    }

    Layout layoutOf(const Frame& frame) const {
        if (!frame.isText) return pictures_ ? Layout::PixelPicture : Layout::SymbolsPicture;
        if (!pictures_) return Layout::TextCells;
        const bool fits = size_.rows >= frame.textRows && size_.columns >= frame.textColumns;
        const bool enlarged = picturePlace().rows >= kEnlargedTextScreen * frame.textRows;
        return fits && !enlarged ? Layout::TextCells : Layout::TextPicture;
    }

    void draw() {
        drawPending_ = false;
        lastDrawS_ = now();
        const Frame& frame = kept_.frame;
        const Layout layout = layoutOf(frame);
        const bool picture = layout == Layout::TextPicture || layout == Layout::PixelPicture;
        out_.clear();
        if (clearPending_ || (pictures_ && pictures_->shown() && !picture)) {
            if (pictures_) pictures_->appendRemove(out_);
            appendEscape(out_, Escape::ResetAttributes);
            appendEscape(out_, Escape::ClearScreen);
            clearPending_ = false;
            shown_ = CellGrid{};
        }
        if (picture && !pictures_->shown()) drawCells(CellGrid(size_.rows, size_.columns));
        Cursor cursor;
        switch (layout) {
            case Layout::TextCells: {
                drawnBlinkVisible_ = blinkLitAt(lastDrawS_);
                const TextWindow window =
                    textWindow(frame, size_.rows, size_.columns, !hiddenRowsNoted_ || noteShown_);
                drawCells(textScreenGrid(frame, drawnBlinkVisible_, size_.rows, size_.columns,
                                         window, capabilities_.output.utf8));
                noteShown_ = window.noted;
                hiddenRowsNoted_ = hiddenRowsNoted_ || window.noted;
                if (frame.cursorVisible) cursor = window.cursorAt(frame);
                break;
            }
            case Layout::TextPicture:
                drawnBlinkVisible_ = blinkLitAt(lastDrawS_);
                renderFrame(frame, picture_, drawnBlinkVisible_, drawnBlinkVisible_);
                pictures_->draw(picture_, picturePlace(), {}, size_.rows, size_.columns,
                                capabilities_.output, out_);
                break;
            case Layout::SymbolsPicture:
                drawSymbolPicture(frame);
                break;
            case Layout::PixelPicture: {
                const Placement place = picturePlace();
                renderFrame(frame, picture_);
                pictures_->draw(
                    picture_, place,
                    textOverlay(frame, place, size_.rows, size_.columns, capabilities_.output.utf8),
                    size_.rows, size_.columns, capabilities_.output, out_);
                break;
            }
        }
        // Nothing is written while nothing changes.
        if (out_.empty() && cursor == shownCursor_) return;
        std::string update = escape(Escape::BeginUpdate);
        appendEscape(update, Escape::HideCursor);
        update += out_;
        if (cursor.visible) {
            appendEscape(update, Escape::CursorTo, {cursor.row + 1, cursor.column + 1});
            appendEscape(update, Escape::ShowCursor);
        }
        appendEscape(update, Escape::EndUpdate);
        shownCursor_ = cursor;
        session_->write(update);
    }

    void drawCells(const CellGrid& grid) {
        appendGridChanges(shown_, grid, capabilities_.output, out_);
        shown_ = grid;
    }

    // The picture's cells and the text over them, written where they changed.
    void drawSymbolPicture(const Frame& frame) {
        const Placement place = picturePlace();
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

    std::unique_ptr<TerminalSession> session_;
    TerminalCapabilities capabilities_;
    GraphicsPainter painter_;                  // block symbols
    std::unique_ptr<PictureScreen> pictures_;  // sixel or kitty; null for block symbols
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
    std::string out_;               // what one draw changes, its buffer kept
    CellGrid shown_;                // what the terminal shows, as cells
    Cursor shownCursor_;            // ... and where its cursor shows
    CellGrid screen_;               // the next screen of a symbols picture, its buffer kept
    bool clearPending_ = false;     // the next draw starts on a cleared screen
    bool hiddenRowsNoted_ = false;  // the note on hidden rows was shown (once a run)
    bool noteShown_ = false;        // ... and is on the screen now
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
