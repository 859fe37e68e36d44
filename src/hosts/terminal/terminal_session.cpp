#include "hosts/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "capture/output_wait.h"
#include "hosts/signals/ending_signals.h"
#include "hosts/terminal/escape_sequences.h"

namespace kaleidra {

namespace {

// Signal handlers can reach only what is global; this is all they need.
termios gSavedModes{};
termios gRawModes{};
volatile sig_atomic_t gOwnsTerminal = 0;
volatile sig_atomic_t gSuspended = 0;
volatile sig_atomic_t gDeletesKittyImages = 0;
volatile sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};

constexpr std::array kOwnSignals = {SIGWINCH, SIGTSTP, SIGCONT};
std::array<struct sigaction, kOwnSignals.size()> gOldOwnActions{};

// What the handlers write, made before any of them can run: they may not
// allocate.
struct Bytes {
    std::array<char, 192> bytes{};
    std::size_t length = 0;

    void set(std::initializer_list<Escape> escapes) {
        length = 0;
        for (const Escape part : escapes) {
            const std::string_view text = escapeBytes(part);
            std::copy(text.begin(), text.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(length));
            length += text.size();
        }
    }
};
Bytes gEnter, gLeave, gInterruptedWrite, gDeleteKittyImages;
// Set while a write is under way: a handler that leaves the terminal then
// first ends the image or update it cut short.
volatile sig_atomic_t gWriting = 0;

void prepareSequences() {
    gEnter.set({Escape::EnterAlternateScreen, Escape::HideCursor, Escape::ResetAttributes,
                Escape::ClearScreen});
    // The alternate screen is cleared before it is left: a terminal resized
    // meanwhile may otherwise show its rows beyond the old size on the main
    // screen.
    gLeave.set({Escape::ResetAttributes, Escape::ClearScreen, Escape::MouseReportsOff,
                Escape::LeaveAlternateScreen, Escape::ShowCursor});
    gInterruptedWrite.set({Escape::StringTerminator, Escape::EndUpdate});
    gDeleteKittyImages.set({Escape::KittyDeleteImages});
}

void writeRaw(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // the terminal is gone; nothing more can be shown
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void wake() {
    if (gWakePipe[1] >= 0) {
        const char byte = 'w';
        [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], &byte, 1);
    }
}

// Async-signal-safe, as everything the handlers call: write(2), tcsetattr,
// sigaction, raise, kill.
void writeRaw(const Bytes& sequence) { writeRaw(sequence.bytes.data(), sequence.length); }

void leaveTerminal() {
    if (gWriting) writeRaw(gInterruptedWrite);
    if (gDeletesKittyImages) writeRaw(gDeleteKittyImages);
    writeRaw(gLeave);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSavedModes);
}

void enterTerminal() {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gRawModes);
    writeRaw(gEnter);
}

void restoreTerminal() {
    if (!gOwnsTerminal) return;
    gOwnsTerminal = 0;
    leaveTerminal();
}

// Back from a stop: raw mode and the alternate screen again, and everything
// drawn anew at the terminal's size, which may have changed meanwhile.
void resumeTerminal() {
    if (!gOwnsTerminal) return;
    enterTerminal();
    gResized = 1;
    wake();
}

void installSuspendHandler();

// Ctrl+Z or SIGTSTP: the terminal as it was, the stop the default action
// would have made, then the program's screen again once continued.
void onSuspend(int) {
    const int savedErrno = errno;
    gSuspended = 1;
    if (gOwnsTerminal) leaveTerminal();
    signal(SIGTSTP, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(0, SIGTSTP);  // the whole job stops, as it would have at the key
    sigprocmask(SIG_BLOCK, &only, nullptr);
    installSuspendHandler();
    gSuspended = 0;
    resumeTerminal();
    errno = savedErrno;
}

// A stop that could not be caught (SIGSTOP) ends in SIGCONT too.
void onContinue(int) {
    const int savedErrno = errno;
    if (!gSuspended) resumeTerminal();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    gResized = 1;
    wake();
    errno = savedErrno;
}

void installHandler(int number, void (*handler)(int), struct sigaction* old) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, old);
}

void installSuspendHandler() { installHandler(SIGTSTP, onSuspend, nullptr); }

// Keys typed while an output waits for a reader, kept for the host's next
// read: a Ctrl+C among them gives the output up, and then ends the run as
// the key does.
std::string gHeldInput;

bool interruptTyped() {
    std::array<char, 4096> buffer{};
    for (ssize_t count; (count = ::read(STDIN_FILENO, buffer.data(), buffer.size())) != 0;) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        gHeldInput.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return gHeldInput.find('\x03') != std::string::npos;
}

void installHandlers() {
    // The faults, which cannot unwind, give the terminal back in their
    // handler (see ending_signals.h); every other ending signal ends the run.
    setEmergencyRestore(restoreTerminal);
    restoreOnFaults();
    setOutputWaitInput(STDIN_FILENO, interruptTyped);
    void (*const handlers[])(int) = {onResize, onSuspend, onContinue};
    for (std::size_t i = 0; i < kOwnSignals.size(); ++i) {
        installHandler(kOwnSignals[i], handlers[i], &gOldOwnActions[i]);
    }
}

void removeHandlers() {
    setOutputWaitInput(-1, nullptr);
    setEmergencyRestore(nullptr);
    for (std::size_t i = 0; i < kOwnSignals.size(); ++i) {
        sigaction(kOwnSignals[i], &gOldOwnActions[i], nullptr);
    }
}

}  // namespace

Result<std::unique_ptr<TerminalSession>> TerminalSession::open() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        return Error{"standard input and output are not a terminal"};
    }
    if (gOwnsTerminal) {
        return Error{"the terminal is already in use"};
    }
    if (tcgetattr(STDIN_FILENO, &gSavedModes) != 0) {
        return Error{std::string("cannot read the terminal's modes: ") + std::strerror(errno)};
    }
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return Error{std::string("cannot make a wake-up pipe: ") + std::strerror(errno)};
    }
    termios raw = gSavedModes;
    // Every key as it is typed, Ctrl+C and Ctrl+S included, nothing echoed.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    gRawModes = raw;
    prepareSequences();
    gResized = 0;
    gDeletesKittyImages = 0;
    gOwnsTerminal = 1;
    installHandlers();
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
        Error error{std::string("cannot set the terminal's modes: ") + std::strerror(errno)};
        gOwnsTerminal = 0;
        removeHandlers();
        ::close(gWakePipe[0]);
        ::close(gWakePipe[1]);
        gWakePipe[0] = gWakePipe[1] = -1;
        return error;
    }
    writeRaw(gEnter);
    return std::unique_ptr<TerminalSession>(new TerminalSession());
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::restore() {
    if (restored_) return;
    restored_ = true;
    // Signals blocked, so a handler never restores half-way through ours.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    restoreTerminal();
    removeHandlers();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::close(gWakePipe[0]);
    ::close(gWakePipe[1]);
    gWakePipe[0] = gWakePipe[1] = -1;
}

void TerminalSession::write(std::string_view bytes) {
    if (restored_) return;
    gWriting = 1;
    writeRaw(bytes.data(), bytes.size());
    gWriting = 0;
}

std::string TerminalSession::readAvailable() {
    std::string bytes;
    bytes.swap(gHeldInput);
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return bytes;
}

InputState TerminalSession::waitForInput(double timeoutS) {
    if (!gHeldInput.empty()) return InputState::Ready;
    std::array<pollfd, 3> watched{{{STDIN_FILENO, POLLIN, 0},
                                   {gWakePipe[0], POLLIN, 0},
                                   {endingSignalWakeDescriptor(), POLLIN, 0}}};
    timespec timeout{};
    const timespec* limit = nullptr;
    if (std::isfinite(timeoutS)) {
        const double seconds = timeoutS > 0 ? timeoutS : 0;
        timeout.tv_sec = static_cast<time_t>(seconds);
        timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
        limit = &timeout;
    }
    const int ready = ppoll(watched.data(), watched.size(), limit, nullptr);
    if (ready <= 0) return InputState::Quiet;
    if (watched[2].revents & POLLIN) return InputState::Quiet;  // an ending signal came
    if (watched[1].revents & POLLIN) {
        std::array<char, 64> drain{};
        while (::read(gWakePipe[0], drain.data(), drain.size()) > 0) {
        }
    }
    if (watched[0].revents & POLLIN) return InputState::Ready;
    if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return InputState::HungUp;
    return InputState::Quiet;
}

void TerminalSession::suspend() {
    if (!restored_) raise(SIGTSTP);
}

bool TerminalSession::takeResize() {
    if (!gResized) return false;
    gResized = 0;
    return true;
}

TerminalSize TerminalSession::size() const {
    winsize window{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 ||
        window.ws_row == 0) {
        return TerminalSize{25, 80, {}};
    }
    TerminalSize size{window.ws_row, window.ws_col, {}};
    if (window.ws_xpixel > 0 && window.ws_ypixel > 0) {
        size.cell = CellPixels{window.ws_xpixel / window.ws_col, window.ws_ypixel / window.ws_row};
    }
    return size;
}

void TerminalSession::setDeletesKittyImages(bool deletes) { gDeletesKittyImages = deletes ? 1 : 0; }

}  // namespace kaleidra
