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

namespace kaleidra {

namespace {

// Signal handlers can reach only what is global; this is all they need.
termios gSavedModes{};
volatile sig_atomic_t gOwnsTerminal = 0;
volatile sig_atomic_t gDeletesKittyImages = 0;
volatile sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
std::array<struct sigaction, kEndingSignals.size()> gOldEndingActions{};
struct sigaction gOldResizeAction {};

// ST first ends any image or string the program was in the middle of writing.
// The alternate screen is cleared before it is left: a terminal resized
// meanwhile may otherwise show its rows beyond the old size on the main screen.
constexpr char kRestoreSequence[] =
    "\x1b\\\x1b[?2026l\x1b[0m\x1b[2J\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?1049l\x1b[?"
    "25h";
constexpr char kDeleteKittyImages[] = "\x1b_Ga=d,d=A\x1b\\";
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";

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

// Async-signal-safe: write(2) and tcsetattr only.
void restoreTerminal() {
    if (!gOwnsTerminal) return;
    gOwnsTerminal = 0;
    if (gDeletesKittyImages) writeRaw(kDeleteKittyImages, sizeof kDeleteKittyImages - 1);
    writeRaw(kRestoreSequence, sizeof kRestoreSequence - 1);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSavedModes);
}

void onEndingSignal(int signalNumber) {
    const int savedErrno = errno;
    restoreTerminal();
    // SA_RESETHAND put the default action back: the process ends by the
    // signal, so its parent sees 128 + the signal's number.
    raise(signalNumber);
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    gResized = 1;
    if (gWakePipe[1] >= 0) {
        const char byte = 'w';
        [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void installHandlers() {
    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], &ending, &gOldEndingActions[i]);
    }
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, &gOldResizeAction);
}

void removeHandlers() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], &gOldEndingActions[i], nullptr);
    }
    sigaction(SIGWINCH, &gOldResizeAction, nullptr);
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
    writeRaw(kEnterSequence, sizeof kEnterSequence - 1);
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
    writeRaw(bytes.data(), bytes.size());
}

std::string TerminalSession::readAvailable() {
    std::string bytes;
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
    std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}}};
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
    if (watched[1].revents & POLLIN) {
        std::array<char, 64> drain{};
        while (::read(gWakePipe[0], drain.data(), drain.size()) > 0) {
        }
    }
    if (watched[0].revents & POLLIN) return InputState::Ready;
    if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return InputState::HungUp;
    return InputState::Quiet;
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
